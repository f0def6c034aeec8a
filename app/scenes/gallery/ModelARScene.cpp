/*
 * Builds a page where a picture found by the camera brings up a dancing, speaking figure. The
 * image target reports found and lost to the animation model, which is given the figure's
 * animator, its two narrations and a placement that shows or hides it. A status component on the
 * panel below reads the camera, the target and the model on every update and writes what it finds
 * as text. The figure belongs to the page and not to the tracked target, so it keeps its place
 * while the picture moves.
 */
#include <memory>
#include <string>

#include "app/ar/ModelAnimation.h"
#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/scene/anim/AnimationClip.h"
#include "platform/scene/anim/Animator.h"
#include "platform/scene/anim/AnimatorController.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/CameraFeed.h"
#include "platform/services/media/CameraSource.h"
#include "platform/scene/vision/ImageTargetController.h"
#include "platform/scene/vision/ImageTracker.h"
#include "platform/scene/vision/VisionServer.h"
#include "toolkit/ui/KUI_Button.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;

namespace {

// Names the target object, its image file and the picture in the status text, so all three change
// together.
constexpr const char* kTarget = "Sticker_0";

// The figure over the camera picture: shown at once when its picture is found,
// hidden at once when it is lost, while its animation and narration go on.
class FigurePlacement : public platform::Component, public ARPlacement {
public:
    platform::Ref<platform::CanvasGroup> group;
    void OnTracked() override {
        // Only the alpha changes. Deactivating the object would also stop the animator, the audio
        // sources and the model, which sit on the same object as this component.
        if (group) group->SetAlpha(1);
    }
    void OnLost() override {
        if (group) group->SetAlpha(0);
    }

protected:
    // Hides the figure until the first find. This waits for Start because group is assigned only
    // after the component has been added.
    void Start() override { OnLost(); }
};

// Says what the model is doing, from the log lines it writes.
class ModelStatus : public platform::Component {
public:
    platform::Ref<platform::RichTextLabel> label;
    platform::Ref<Ember_AR_Animation> model;
    platform::Ref<platform::ImageTargetController> target;

protected:
    void Update() override {
        // The label and the model are required. A missing target is allowed and reads as "not in
        // view".
        if (!label || !model) return;
        const auto camera = platform::VisionServer::Get().cameraStatus();
        std::string text = std::string("Camera: ") + platform::ToString(camera);
        if (camera == platform::CameraStatus::NoDevice || camera == platform::CameraStatus::CannotOpen)
            text += " (start the gallery with --camera and a folder of pictures)";
        text += "\nPicture " + std::string(kTarget) + ": " + (target && target->isTracked() ? "found" : "not in view");
        // Either pointer may be null: without an animator the "playing" and "paused" states are
        // never reported, and without a narration its time is left out.
        const platform::AudioSource* narration = model->audioSourceToUse.get();
        const platform::Animator* anim = model->animationController.get();
        std::string state = "waiting for the picture";
        // "ShouldAnim" stays true through a pause, so a speed of 0 is what tells paused from
        // playing. Once it is false, the lost tracking flag separates a stopped figure from one
        // that has not started.
        if (anim && anim->GetBool("ShouldAnim")) state = anim->speed == 0 ? "paused (picture lost)" : "playing";
        else if (model->hasLostTrackingTask) state = "stopped and rewound";
        text += "\nFigure: " + state;
        // The cast drops the fraction, so 12.9 seconds reads as 12.
        if (narration) text += ", narration at " + std::to_string(static_cast<int>(narration->time())) + " s";
        label->SetText(text);
    }
};

// Two states joined by opposite tests on one bool: "Still" goes to "Hop" when it is true and back
// when it is false, with a blend of 0.1 seconds each way.
std::shared_ptr<platform::AnimatorController> DanceController() {
    // A small hop and sway, over and over, while "ShouldAnim" holds.
    auto hop = platform::AnimationClip::Create("Hop");
    hop->loop = true;
    // Up 60 in 0.3 seconds, down by 0.6, then a rest until 1.2. The first and last keys are equal
    // here and in the sway below, so the loop has no jump. "Body" must match the name of the
    // figure's child.
    hop->SetLinearKeys("Body", platform::TransformProperty::LocalPosition,
                       {{0, {0, 0, 0}}, {0.3f, {0, 60, 0}}, {0.6f, {0, 0, 0}}, {1.2f, {0, 0, 0}}});
    hop->SetLinearKeys("Body", platform::TransformProperty::LocalEulerAngles,
                       {{0, {0, 0, -6}}, {0.6f, {0, 0, 6}}, {1.2f, {0, 0, -6}}});
    auto still = platform::AnimationClip::Create("Still");
    // The clip has no keys, so its length has to be set by hand.
    still->SetLength(0.1f);
    auto c = platform::AnimatorController::Create("GalleryFigure");
    for (const char* b : {"EnglishAnimation", "WelshAnimation", "ShouldAnim"})
        c->AddParameter(b, platform::AnimatorControllerParameterType::Bool);
    c->AddState("Still", still);
    c->AddState("Hop", hop);
    auto& go = c->AddTransition("Still", "Hop");
    go.conditions.push_back({platform::AnimatorConditionMode::If, "ShouldAnim", 0});
    go.duration = 0.1f;
    auto& back = c->AddTransition("Hop", "Still");
    back.conditions.push_back({platform::AnimatorConditionMode::IfNot, "ShouldAnim", 0});
    back.duration = 0.1f;
    return c;
}

}  // namespace

void BuildModelARScene(platform::Scene&) {
    // 6 is this scene's position in Scenes(). The last argument leaves out the linen, as the
    // camera picture fills the content area.
    GameObject* page = MakePage(6, "ModelARCanvas",
                                "A figure on a found picture (the kids' sticker 0), dancing to its narration. A short "
                                "loss changes nothing; after half a second it pauses, after three it stops and "
                                "rewinds. The camera here is the one the gallery was started with (--camera).",
                                false);
    GameObject* content = page->transform()->Find("Content")->gameObject();

    GameObject* feedObject = st::Stretched("CameraFeed", content)->gameObject();
    feedObject->AddComponent<platform::CameraFeed>();
    GameObject::Create("ImageTracker")->AddComponent<platform::ImageTracker>();
    GameObject* targetObject = GameObject::Create(kTarget);
    auto* target = targetObject->AddComponent<platform::ImageTargetController>();
    target->imageFileSource = {std::string(kTarget) + ".png", kTarget};
    target->followPose = false;

    // The figure: a dancer in the kids' trail's colours over the middle of the picture.
    GameObject* figure = st::Placed("Figure", content, {0.5f, 0.5f}, {0, 40}, {360, 520})->gameObject();
    auto* group = figure->AddComponent<platform::CanvasGroup>();
    // Taps pass through the figure, even while it is invisible.
    group->blocksRaycasts = false;
    // The clips write absolute local positions from 0 to 60. On a child of its own they move the
    // body without overwriting the figure's place at (0, 40).
    GameObject* body = st::Placed("Body", figure, {0.5f, 0.5f}, {0, 0}, {360, 520})->gameObject();
    // The torso runs from 20 to 320 above the body's lower edge and the head from 310 to 450, so
    // they overlap by 10 and no gap shows at the neck.
    platform::Image* torso = st::ThinPill(st::Placed("Torso", body, {0.5f, 0}, {0, 170}, {170, 300})->gameObject(), 170,
                                          st::trailAV11.colour);
    (void)torso;
    st::Icon(st::Placed("Head", body, {0.5f, 1}, {0, -140}, {140, 140})->gameObject(), "Shape_Circle", st::linen);
    st::Icon(st::Placed("Star", body, {0.5f, 0}, {0, 240}, {90, 90})->gameObject(), "Icon_Star", st::madder);
    auto* animator = figure->AddComponent<platform::Animator>();
    animator->SetController(DanceController());
    auto* placement = figure->AddComponent<FigurePlacement>();
    placement->group = group;

    auto* english = figure->AddComponent<platform::AudioSource>();
    english->SetClip(platform::Resources::Load<platform::AudioClip>("Audio", "AV9_00_Narration"));
    auto* welsh = figure->AddComponent<platform::AudioSource>();
    // The sample's Welsh narration is generated speech (content/README.md).
    welsh->SetClip(platform::Resources::Load<platform::AudioClip>("Audio", "AV9_00_Narration_CY"));
    // Both narrations are handed over, and the language is read once, as the scene is built. Any
    // code other than "cy" gives English.
    auto* model = figure->AddComponent<Ember_AR_Animation>();
    model->smoothPlacement = placement;
    model->animationController = animator;
    model->audioSourceEnglish = english;
    model->audioSourceWelsh = welsh;
    // The figure speaks Welsh to a visitor who chose Welsh.
    model->useEnglish = ui_text::Language() != "cy";
    // Connected after the model's fields are filled, so the first find already has its animator,
    // sounds and placement.
    target->targetFound.AddPersistentListener([model] { model->OnTrackingFound(); }, model);
    target->targetLost.AddPersistentListener([model] { model->OnTrackingLost(); }, model);

    GameObject* panel = st::Placed("Status", content, {0.5f, 0}, {0, 190}, {1080 - 2 * st::space::margin, 190})->gameObject();
    st::SlicedImage(panel, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::Hex(0xFFFFFF, 0.9f));
    platform::RectTransform* textRect = st::Stretched("Text", panel);
    textRect->SetOffsetMin({st::space::m, st::space::s});
    textRect->SetOffsetMax({-st::space::m, -st::space::s});
    auto* status = panel->AddComponent<ModelStatus>();
    // The text starts empty and is first written by the status component's Update.
    status->label = st::Label(textRect->gameObject(), "", st::type::caption, st::ink);
    status->model = model;
    status->target = target;
}

}  // namespace app::gallery
