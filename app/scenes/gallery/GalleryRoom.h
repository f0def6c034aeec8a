#pragma once

#include "platform/core/Vector.h"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

namespace app::gallery {

// A small exhibition room in the world: a linen floor, dark walls and panels
// of the tapestry hung on them, with a camera at eye height by the entrance.
// Metres; the floor is y = 0.
struct Room {
    platform::GameObject* root = nullptr;
    platform::Camera* camera = nullptr;
    static constexpr float halfWidth = 5;  // x
    static constexpr float halfDepth = 4;  // z
    static constexpr float height = 3.2f;
};
Room BuildGalleryRoom();

// Keeps a point a little way inside the walls.
platform::Vector3 ClampToRoom(platform::Vector3 p);

}  // namespace app::gallery
