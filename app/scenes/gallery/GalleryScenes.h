#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {
class GameObject;
}

// The toolkit gallery: one scene per family of toolkit components that no
// guide scene uses, each with a caption of what it shows and how to use it.
namespace app::gallery {

struct GalleryScene {
    std::string name;   // build list name
    std::string title;  // in the menu and the header
    platform::SceneBuilder build;
};
// The build list, in order.
const std::vector<GalleryScene>& Scenes();

void BuildMenusScene(platform::Scene&);
void BuildCarouselScene(platform::Scene&);
void BuildConsoleScene(platform::Scene&);
void BuildRoomScene(platform::Scene&);
void BuildCompassScene(platform::Scene&);
void BuildCrowdScene(platform::Scene&);
void BuildModelARScene(platform::Scene&);

// Every scene's page: the linen, the header with the title and the caption,
// and the gallery's menu (made once, kept across scenes). Returns the page's
// canvas object; the area below the header is its child "Content".
platform::GameObject* MakePage(int sceneIndex, std::string_view canvasName, std::string caption,
                               bool background = true);

}  // namespace app::gallery
