/*
 * Builds a walkable room from flat sprites: a floor, four walls, nine framed pictures and a
 * camera. BuildGalleryRoom makes it all in one call and returns pointers to the root and the
 * camera. ClampToRoom uses the same Room constants, so a change of size moves the walls and the
 * walking limits together.
 */
#include "app/scenes/gallery/GalleryRoom.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// A white sprite takes on exactly the colour set on its renderer, so one texture serves for walls
// and frames alike. 4 pixels at 4 pixels per unit make it one unit wide.
std::shared_ptr<platform::Sprite> Plain() {
    auto tex = platform::Texture2D::Create(4, 4, "Plain");
    tex->Fill(platform::Color32(255, 255, 255, 255));
    tex->Apply();
    return platform::Sprite::FromTexture(tex, 4);  // one metre
}

platform::SpriteRenderer* Quad(GameObject* parent, const std::string& name, Vector3 at, Vector3 euler, Vector2 size,
                               std::shared_ptr<platform::Sprite> sprite, platform::Color colour, int order) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetLocalPosition(at);
    g->transform()->SetLocalEulerAngles(euler);
    auto* r = g->AddComponent<platform::SpriteRenderer>();
    r->SetSprite(std::move(sprite));
    // In tiled mode SetSize gives the surface's measure in metres and the sprite repeats to fill
    // it, so the transform's scale can stay at 1.
    r->SetDrawMode(platform::SpriteDrawMode::Tiled);
    r->SetSize(size);
    r->SetColor(colour);
    r->sortingOrder = order;
    return r;
}

struct Hang {
    const char* image;
    Vector3 at;
    float turn;  // about y: which wall it faces out from
};

}  // namespace

// With the room's present size x stays within -4.6 and 4.6 and z within -3.6 and 3.6, while y
// passes unchanged: {6, 1.6, -5} becomes {4.6, 1.6, -3.6}.
Vector3 ClampToRoom(Vector3 p) {
    return {std::clamp(p.x, -Room::halfWidth + 0.4f, Room::halfWidth - 0.4f), p.y,
            std::clamp(p.z, -Room::halfDepth + 0.4f, Room::halfDepth - 0.4f)};
}

Room BuildGalleryRoom() {
    Room room;
    room.root = GameObject::Create("Room");
    const float W = Room::halfWidth, D = Room::halfDepth, H = Room::height;
    auto plain = Plain();

    auto linen = platform::Resources::Load<platform::Sprite>("UI", "Linen_Tile");
    // The quarter turn about x lays the upright quad flat. If the linen sprite does not load, the
    // plain one stands in. The sorting orders run from back to front: floor -3, walls -2, frames
    // -1, pictures 0.
    Quad(room.root, "Floor", {0, 0, 0}, {90, 0, 0}, {2 * W, 2 * D}, linen ? linen : plain, st::linenDark, -3);
    Quad(room.root, "BackWall", {0, H / 2, D}, {0, 0, 0}, {2 * W, H}, plain, st::gallery, -2);
    Quad(room.root, "FrontWall", {0, H / 2, -D}, {0, 180, 0}, {2 * W, H}, plain, st::gallery, -2);
    Quad(room.root, "LeftWall", {-W, H / 2, 0}, {0, -90, 0}, {2 * D, H}, plain, st::galleryWeave, -2);
    Quad(room.root, "RightWall", {W, H / 2, 0}, {0, 90, 0}, {2 * D, H}, plain, st::galleryWeave, -2);

    // Pictures hang 0.02 in front of their wall, so the two surfaces do not coincide. Each turn
    // equals that of the wall behind: 0 back, -90 left, 90 right, 180 front.
    const std::array<Hang, 9> hangs{{
        {"Panel_00", {-3.2f, 1.7f, D - 0.02f}, 0},   {"Panel_01", {0, 1.7f, D - 0.02f}, 0},
        {"Panel_02", {3.2f, 1.7f, D - 0.02f}, 0},    {"Panel_03", {-W + 0.02f, 1.7f, -1.6f}, -90},
        {"Panel_04", {-W + 0.02f, 1.7f, 1.6f}, -90}, {"Panel_05", {W - 0.02f, 1.7f, 1.6f}, 90},
        {"Panel_06", {W - 0.02f, 1.7f, -1.6f}, 90},  {"Panel_07", {-2, 1.7f, -D + 0.02f}, 180},
        {"Panel_08", {2, 1.7f, -D + 0.02f}, 180},
    }};
    for (const Hang& h : hangs) {
        // The frame is 0.24 larger than the 2 by 1.5 picture both ways, which leaves a border of
        // 0.12 all round. Both sit at the same point, so only the sorting order puts the picture
        // in front.
        Quad(room.root, std::string(h.image) + "Frame", h.at, {0, h.turn, 0}, {2.24f, 1.74f}, plain, st::linen, -1);
        GameObject* g = GameObject::Create(h.image, room.root);
        g->transform()->SetLocalPosition(h.at);
        g->transform()->SetLocalEulerAngles({0, h.turn, 0});
        g->transform()->SetLocalScale({0.25f, 0.25f, 1});  // 800 x 600 pictures: 2 by 1.5 metres
        auto* r = g->AddComponent<platform::SpriteRenderer>();
        r->SetSprite(platform::Resources::Load<platform::Sprite>("TapestryImages", h.image));
        r->sortingOrder = 0;
    }

    // The camera has no parent, so it is not part of what room.root holds.
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    room.camera = camObject->AddComponent<platform::Camera>();
    room.camera->fieldOfView = 62;
    room.camera->nearClipPlane = 0.1f;
    room.camera->farClipPlane = 60;
    room.camera->backgroundColor = st::gallery;
    // z is -4 + 0.8 = -3.2, inside the limits of ClampToRoom. The camera is not turned, so it
    // looks along +z at the back wall.
    camObject->transform()->SetPosition({0, 1.6f, -D + 0.8f});
    return room;
}

}  // namespace app::gallery
