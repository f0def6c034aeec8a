#pragma once

namespace platform {
class Scene;
}

namespace app {

// The guide's main scene (build index 1): the trail carousel, the list of
// cards, the tapestry map with its pins under the orbit camera, the list/map
// switch, the corner menu, the tutorials and prompts. The trail pages go on
// the scene's "TrailPagesCanvas", drawn over the list; each implements its
// interface of app/screens/TrailPages.h and is handed to the trail list.
void BuildMainScene(platform::Scene& scene);

}  // namespace app
