/*
 * Holds the gallery's build list; the builders shown pass their own position in it to MakePage
 * (Room, fourth here, passes 3), so moving a row means changing those numbers too.
 */
#include "app/scenes/gallery/GalleryScenes.h"

namespace app::gallery {

const std::vector<GalleryScene>& Scenes() {
    static const std::vector<GalleryScene> scenes{
        {"Menus", "Menus", BuildMenusScene},
        {"Carousel", "Widget carousel", BuildCarouselScene},
        {"Console", "Developer console", BuildConsoleScene},
        {"Room", "Desktop cameras", BuildRoomScene},
        {"Compass", "Compass and location", BuildCompassScene},
        {"Crowd", "Crowds", BuildCrowdScene},
        {"ModelAR", "Model on a picture", BuildModelARScene},
    };
    return scenes;
}

}  // namespace app::gallery
