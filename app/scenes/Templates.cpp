#include "app/scenes/Templates.h"

#include <memory>

#include "app/scenes/FeedbackItems.h"
#include "app/scenes/SceneStyle.h"
#include "app/scenes/TrailListItems.h"
#include "app/state/SceneChanger.h"
#include "platform/core/GameObject.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"

namespace app {

namespace {

// Above every screen of every scene.
constexpr int kCoverSortingOrder = 1000;
constexpr float kCoverTime = 0.35f;

// A full-screen canvas holding the changer, and its cover: a linen sheet that
// fades in over the old scene and out over the new one. The cover never takes
// a pointer, so a hidden cover leaves the scene beneath it usable.
void BuildSceneTransitionCanvas(platform::GameObject& root) {
    root.AddComponent<platform::RectTransform>();
    auto* canvas = root.AddComponent<platform::Canvas>();
    canvas->sortingOrder = kCoverSortingOrder;
    canvas->uiScaleMode = platform::ScaleMode::Expand;
    root.AddComponent<SceneChanger>();

    platform::GameObject* cover = scene_style::Stretched("Cover", &root)->gameObject();
    platform::Image* sheet = scene_style::UIImage(cover, "Linen_Tile");
    sheet->SetType(platform::Image::Type::Tiled);
    sheet->raycastTarget = false;
    auto* group = cover->AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    auto* toggle = cover->AddComponent<KToggle>();
    toggle->time = kCoverTime;
    auto* fade = toggle->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    fade->cgSrc = group;
    fade->canvasGroupOff = 0;
    fade->canvasGroupOn = 1;
}

}  // namespace

void RegisterTemplates() {
    platform::ObjectTemplates::Register(SceneChanger::TemplateName, BuildSceneTransitionCanvas);
    // The main scene's pooled items start inactive: the pools hand out inactive copies.
    platform::ObjectTemplates::Register(kListCardTemplate, BuildListCard, false);
    platform::ObjectTemplates::Register(kPlectrumTemplate, BuildPlectrum, false);
    // The survey's boxes are used as handed out: their copies start active.
    platform::ObjectTemplates::Register(kFeedbackBoxTemplate, BuildFeedbackBox);
    platform::ObjectTemplates::Register(kTickBoxTemplate, BuildTickBox);
    platform::ObjectTemplates::Register(kDummyBoxTemplate, BuildDummyBox);
    platform::ObjectTemplates::Register(kRateBoxTemplate, BuildRateBox, false);
}

}  // namespace app
