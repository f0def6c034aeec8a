#pragma once

namespace platform {
class GameObject;
}

namespace app {

struct MainParts;

// The three trail pages and the selfie on the main scene's pages canvas: the
// audio page with its enlarged picture, the panel page, the kids' trail page's
// splash and collectables view, and the templates of collectables and stickers.
// Hands the pages to the trail list.
void BuildTrailPages(MainParts& parts, platform::GameObject* pagesCanvas);

}  // namespace app
