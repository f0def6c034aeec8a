/*
 * Builds a room that can be walked through, where one camera is moved in one of three ways: free
 * flight, first person or thumbstick. All three movers sit on the camera's own object, and the
 * choose function switches between them so that they do not fight over the same transform. A
 * second camera looks down on the room and draws it, with a marker that follows the visitor, into
 * a texture shown in the corner of the page. The builder wires everything first and picks the
 * starting mode as its last step.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryRoom.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/render/RenderTexture.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "platform/services/resources/Resources.h"
#include "platform/services/render/Sprite.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/DesktopCameras.h"
#include "toolkit/ui/KUI_Button.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Walks the camera with the thumbstick: up and down walk, sideways turns.
class StickWalker : public platform::Component {
public:
    platform::Ref<platform::Transform> body;
    float walkSpeed = 1.6f;  // metres a second
    float turnSpeed = 70;    // degrees a second
    float eyeHeight = 1.6f;
    Vector2 stick;

protected:
    // Applies the last stick value on each frame, so a finger held still keeps the camera walking.
    // With the stick at zero it leaves the transform alone, which lets the other two cameras move
    // it although this component stays enabled.
    void Update() override {
        platform::Transform* t = body.get();
        if (!t || (stick.x == 0 && stick.y == 0)) return;
        const float dt = platform::Time::deltaTime();
        Vector3 e = t->eulerAngles();
        // Pitch and roll are set to zero, so the forward vector used next lies level and the walk
        // does not climb or sink. Turning first makes the step follow the new heading. For a stick
        // of {0.5, 1} and a frame of 0.02 s, the camera turns 0.7 degrees and walks 0.032 m.
        t->SetEulerAngles({0, e.y + stick.x * turnSpeed * dt, 0});
        Vector3 p = t->position() + t->forward() * (stick.y * walkSpeed * dt);
        // The height comes from eyeHeight and not from the old position, so the first push of the
        // stick after a free flight brings the camera back to standing height.
        t->SetPosition(ClampToRoom({p.x, eyeHeight, p.z}));
    }
};

// Keeps its object over the target, just above the room, for the map camera.
class FollowFlat : public platform::Component {
public:
    platform::Ref<platform::Transform> target;

protected:
    // Runs in LateUpdate so that the target has made its move in Update, and the marker does not
    // trail a frame behind.
    void LateUpdate() override {
        if (platform::Transform* t = target.get()) {
            Vector3 p = t->position();
            transform()->SetPosition({p.x, Room::height + 0.5f, p.z});
        }
    }
};

// A layer index, not a mask: the marker takes 8 as it is, while a culling mask needs the bit 1 <<
// 8.
constexpr int kMapLayer = 8;

}  // namespace

void BuildRoomScene(platform::Scene&) {
    GameObject* page = MakePage(3, "RoomCanvas",
                                "A small room of the tapestry's panels. Free-fly: drag to look, a second finger moves "
                                "(or right mouse button and W A S D E Q). First person: press Look, then move the mouse "
                                "and walk with W A S D. Thumbstick: touch the floor and drag.",
                                false);
    GameObject* content = page->transform()->Find("Content")->gameObject();

    Room room = BuildGalleryRoom();
    platform::Camera* cam = room.camera;
    // The view takes 1490 of 1920 parts of the height, about 0.776, and leaves the rest of the
    // screen to the page.
    cam->rect = {0, 0, 1, (1920.0f - 430.0f) / 1920.0f};

    auto* editor = cam->gameObject()->AddComponent<Kest::EditorCamera>();
    editor->dissableInbuild = false;  // the gallery is where it is meant to run
    editor->lookSpeedH = editor->lookSpeedV = 0.6f;
    // Takes x and z from the room's clamp but keeps the flight's own height, held 0.2 away from
    // floor and ceiling. Room::height must be at least 0.4, or the bounds given to std::clamp
    // would cross.
    editor->keepInside = [](Vector3 p) {
        Vector3 in = ClampToRoom(p);
        return Vector3{in.x, std::clamp(p.y, 0.2f, Room::height - 0.2f), in.z};
    };
    auto* fps = cam->gameObject()->AddComponent<Kest::FPSCamera>();
    // The start pose is read here, while the camera still stands where the room builder put it.
    fps->startPosition = cam->transform()->position();
    fps->startRotation = cam->transform()->eulerAngles();
    fps->moveSpeed = 1.5f;
    fps->keepInside = [](Vector3 p) { return ClampToRoom(p); };
    fps->SetEnabled(false);
    // Clears one bit and keeps the rest, so the visitor's marker stays out of the main view.
    cam->cullingMask = ~(1 << kMapLayer);
    auto* walker = cam->gameObject()->AddComponent<StickWalker>();
    walker->body = cam->transform();

    // A map of the room from above, drawn into a render texture.
    auto mapTexture = platform::RenderTexture::Create(256, 256, "RoomMap");
    GameObject* mapCamObject = GameObject::Create("MapCamera");
    auto* mapCam = mapCamObject->AddComponent<platform::Camera>();
    mapCam->orthographic = true;
    // Half the visible height: the map spans 10.4 units, and as much in width because the texture
    // is square. Raising it shows more of the room at a smaller scale.
    mapCam->orthographicSize = 5.2f;
    mapCam->backgroundColor = st::gallery;
    mapCam->targetTexture = mapTexture;
    // The marker floats at Room::height + 0.5 and must stay below this camera to be seen by it.
    mapCamObject->transform()->SetPosition({0, 8, 0});
    mapCamObject->transform()->SetEulerAngles({90, 0, 0});
    // Where the visitor stands, seen by the map only.
    GameObject* marker = GameObject::Create("Visitor");
    marker->layer = kMapLayer;
    // Lays the sprite flat, since the map camera looks straight down and would otherwise see it
    // edge-on.
    marker->transform()->SetEulerAngles({90, 0, 0});
    auto* dot = marker->AddComponent<platform::SpriteRenderer>();
    dot->SetSprite(platform::Resources::Load<platform::Sprite>("UI", "Shape_Circle"));
    dot->SetColor(st::madder);
    marker->transform()->SetLocalScale({0.6f, 0.6f, 1});
    marker->AddComponent<FollowFlat>()->target = cam->transform();
    // 130 is half the map's size, so its edges keep the plain margin from the corner.
    GameObject* map = st::Placed("RoomMap", content, {1, 1}, {-st::space::margin - 130, -st::space::margin - 130},
                                 {260, 260})->gameObject();
    auto* mapImage = map->AddComponent<platform::RawImage>();
    mapImage->SetTexture(mapTexture);
    // Lets a touch on the map pass through to whatever lies behind it.
    mapImage->raycastTarget = false;

    // The stick, placed wherever a finger lands on the room.
    GameObject* stickObject = st::Placed("Thumbstick", page, {0, 0}, {0, 0}, {300, 300})->gameObject();
    st::Icon(stickObject, "Shape_Circle", st::Hex(0xFFFFFF, 0.35f));
    GameObject* knob = st::Placed("Knob", stickObject, {0.5f, 0.5f}, {0, 0}, {130, 130})->gameObject();
    st::Icon(knob, "Shape_Circle", st::weld);
    auto* tStick = stickObject->AddComponent<KToggle>();
    tStick->time = st::timing::quick;
    st::AddFade(tStick);
    // The stick appears under the finger, so it must not catch the touches itself. The group is
    // used without a check and has to exist by now.
    stickObject->GetComponent<platform::CanvasGroup>()->blocksRaycasts = false;
    tStick->QuickHideNoCallbacks();
    auto* stick = stickObject->AddComponent<Kest::VirtualThumbstick>();
    stick->movingBit = knob->GetComponent<platform::RectTransform>();
    stick->tShow = tStick;
    // (300 - 130) / 2 = 85, the offset at which the knob's rim meets the rim of the disc.
    stick->rangeLimmiter = 85;
    stick->onDrag.AddPersistentListener([walker](Vector2 v) { walker->stick = v; }, walker);

    // One way of moving at a time.
    GameObject* modes = st::Placed("Modes", content, {0.5f, 0}, {0, 110}, {1080, 120})->gameObject();
    platform::RichTextLabel* modeName = st::Label(
        st::Placed("ModeName", content, {0.5f, 0}, {0, 220}, {900, 60})->gameObject(), "", st::type::caption, st::white,
        platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    GameObject* look = st::Placed("LookButton", content, {0, 1}, {st::space::margin + 130, -st::space::margin - 50},
                                  {260, 100})->gameObject();
    // Captures pointers by value because the buttons call it long after this function has
    // returned. Mode 0 is free flight, 1 first person and 2 the thumbstick; other values would
    // read past the end of names.
    auto choose = [editor, fps, stick, stickObject, look, modeName, walker](int mode) {
        editor->SetEnabled(mode == 0);
        fps->SetEnabled(mode == 1);
        // Each change of mode locks the first-person camera again, so it waits for the Look button
        // and agrees with the text set below.
        fps->Locked = true;
        look->SetActive(mode == 1);
        // A stick still held is let go before it is disabled. The walker is never disabled, so its
        // value is cleared after that, or the camera would go on walking in the new mode.
        if (stick->hold) stick->OnLetgo();
        stick->SetEnabled(mode == 2);
        walker->stick = {};
        static const char* names[] = {"Free-fly camera", "First-person camera: press Look to start",
                                      "Thumbstick: touch the room and drag"};
        modeName->SetText(names[mode]);
        (void)stickObject;
    };
    const char* labels[] = {"Free-fly", "Walk", "Stick"};
    // The offsets come out as -330, 0 and 330, which leaves gaps of 30 between buttons 300 wide.
    // Each listener keeps its own copy of i.
    for (int i = 0; i < 3; ++i) {
        GameObject* b = st::Placed(std::string(i == 0 ? "FreeFly" : i == 1 ? "FirstPerson" : "Thumbstick") + "Button", modes, {0.5f, 0.5f}, {(i - 1) * 330.0f, 0},
                                   {300, 104})->gameObject();
        st::PillButton(b, labels[i], st::Trail(i).colour, st::TextOn(st::Trail(i).colour))
            ->onClick.AddPersistentListener([choose, i] { choose(i); }, editor);
    }
    st::PillButton(look, "Look", st::indigo, st::linen)
        ->onClick.AddPersistentListener(
            [fps, modeName] {
                fps->Locked = !fps->Locked;
                modeName->SetText(fps->Locked ? "First-person camera: press Look to start"
                                              : "First-person camera: mouse to look, W A S D to walk");
            },
            fps);
    // Comes last because it touches the cameras, stick, Look button and label made above. It also
    // fills the label, which was created empty.
    choose(0);
}

}  // namespace app::gallery
