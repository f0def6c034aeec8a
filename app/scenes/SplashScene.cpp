#include "app/scenes/SplashScene.h"

#include <memory>

#include "app/scenes/ClickAction.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/SplashSCreen.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"

namespace app {

namespace {

constexpr int kMainScene = 1;
constexpr float kOpeningTime = 0.8f;
constexpr float kButtonSlice = 48;  // Shape_Button's border (Palette.json)

platform::RectTransform* Placed(const char* name, platform::GameObject* parent, platform::Vector2 anchor,
                                platform::Vector2 position, platform::Vector2 size) {
    platform::RectTransform* rt = platform::CreateUIObject(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

}  // namespace

void BuildSplashScene(platform::Scene&) {
    using platform::GameObject;
    using platform::Vector2;

    GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();

    GameObject* page = platform::CreateUIObject("SplashCanvas")->gameObject();
    page->AddComponent<platform::Canvas>();
    page->AddComponent<platform::GraphicRaycaster>();
    auto* splash = page->AddComponent<SplashSCreen>();

    platform::Image* linen = scene_style::UIImage(scene_style::Stretched("Background", page)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);
    linen->raycastTarget = false;

    // Splash_Logo is 1024 x 512.
    GameObject* logo = Placed("Logo", page, {0.5f, 0.5f}, {0, 260}, {1000, 500})->gameObject();
    platform::Image* logoImage = scene_style::UIImage(logo, "Splash_Logo");
    logoImage->preserveAspect = true;
    logoImage->raycastTarget = false;

    GameObject* start = Placed("StartButton", page, {0.5f, 0}, {0, 420}, {620, 170})->gameObject();
    scene_style::SlicedImage(start, "Shape_Button", kButtonSlice)->SetColor(scene_style::indigo);
    start->AddComponent<ClickAction>()->onClick.AddPersistentListener([splash] { splash->GoToScene(kMainScene); },
                                                                       splash);
    auto* label = scene_style::Stretched("Label", start)->gameObject()->AddComponent<platform::Text>();
    label->SetText("Start the tour");
    label->SetFontSize(64);
    label->fontStyle = platform::FontStyle::Bold;
    label->alignment = platform::TextAnchor::MiddleCenter;
    label->SetColor(scene_style::linen);
    label->raycastTarget = false;

    // The opening: an indigo sheet over the page that lifts when the scene starts.
    GameObject* opening = scene_style::Stretched("Opening", page)->gameObject();
    platform::Image* sheet = scene_style::UIImage(opening, "");
    sheet->SetColor(scene_style::indigo);
    sheet->raycastTarget = false;
    auto* group = opening->AddComponent<platform::CanvasGroup>();
    group->blocksRaycasts = false;
    auto* tMain = opening->AddComponent<KToggle>();
    tMain->time = kOpeningTime;
    auto* fade = tMain->AddModule(std::make_unique<TM_UI_CanvasGroup>());
    fade->cgSrc = group;
    fade->canvasGroupOff = 0;
    fade->canvasGroupOn = 1;
    splash->tMain = tMain;
}

}  // namespace app
