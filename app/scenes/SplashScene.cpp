#include "app/scenes/FocusKeys.h"
#include "app/scenes/SplashScene.h"

#include <memory>

#include "app/feedback/FeedbackSettings.h"
#include "app/feedback/UploadFeedback.h"
#include "app/scenes/GuideScenes.h"
#include "app/scenes/SceneStyle.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/AppData.h"
#include "app/state/SplashSCreen.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_CanvasGroup.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

namespace {

namespace st = scene_style;

constexpr float kOpeningTime = 0.8f;

}  // namespace

void BuildSplashScene(platform::Scene&) {
    using platform::GameObject;
    using platform::Vector2;

    usage::AddRecorder();
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<platform::EventSystem>();
    events->AddComponent<FocusKeys>();

    GameObject* page = platform::CreateUIObject("SplashCanvas")->gameObject();
    // Every screen of the guide fits the whole portrait layout: on a landscape
    // monitor it keeps its full height and gains width.
    page->AddComponent<platform::Canvas>()->uiScaleMode = platform::ScaleMode::Expand;
    page->AddComponent<platform::GraphicRaycaster>();
    auto* splash = page->AddComponent<SplashSCreen>();
    // Survey answers that could not be sent last time go now, at the start of the guide.
    page->AddComponent<UploadFeedback>()->feedbackURL =
        FeedbackSettings::Load(platform::Application::settingsPath()).feedbackURL;

    platform::Image* linen = st::UIImage(st::Stretched("Background", page)->gameObject(), "Linen_Tile");
    linen->SetType(platform::Image::Type::Tiled);
    linen->raycastTarget = false;

    // Splash_Logo is 1024 x 512.
    GameObject* logo = st::Placed("Logo", page, {0.5f, 0.5f}, {0, 420}, {1000, 500})->gameObject();
    platform::Image* logoImage = st::UIImage(logo, "Splash_Logo");
    logoImage->preserveAspect = true;
    logoImage->raycastTarget = false;

    // The languages the content has words for, each by its own name; the chosen one filled.
    const auto languages = ui_text::Available();
    if (languages.size() > 1) {
        // Wider with larger text, so a language's name stays on one line.
        const float kWidth = 300 * st::TextScale() - 50, kGap = 24;
        const float span = languages.size() * kWidth + (languages.size() - 1) * kGap;
        GameObject* row = st::Placed("Languages", page, {0.5f, 1}, {0, -110}, {span, 88})->gameObject();
        for (size_t i = 0; i < languages.size(); ++i) {
            const auto& [code, name] = languages[i];
            const bool chosen = code == ui_text::Language();
            GameObject* item = st::Placed(code, row, {0, 0.5f}, {kWidth / 2 + i * (kWidth + kGap), 0},
                                         {kWidth, st::layout::tapTarget})
                                   ->gameObject();
            st::PillButton(item, name, chosen ? st::indigo : st::linenDark, chosen ? st::linen : st::ink)
                ->onClick.AddPersistentListener(
                    [splash, code = code] {
                        AppData& data = AppData::Data();
                        if (data.language == code) return;
                        data.language = code;
                        data.ApplySettings();
                        AppData::SaveData();
                        splash->GoToScene(GuideScene::Splash);
                    },
                    splash);
        }
    }

    // Larger text takes the room up to the banner rather than running into the trails.
    const bool larger = st::TextScale() > 1;
    GameObject* intro =
        st::Placed("Introduction", page, {0.5f, 0.5f}, {0, larger ? -27.5f : 20.0f}, {860, larger ? 405.0f : 250.0f})->gameObject();
    st::Label(intro,
              Tr("splash.intro"),
              st::type::body, st::inkSoft, platform::FontStyle::Normal, platform::TextAnchor::UpperCenter);

    // The three trails in their colours, as the visitor will meet them.
    GameObject* trails = st::Placed("Trails", page, {0.5f, 0.5f}, {0, larger ? -390.0f : -250.0f}, {900, 300})->gameObject();
    // Object names stay the same in every language, for scripted visits.
    const char* names[3] = {"Audio trail", "Panel trail", "Kids' trail"};
    const char* labels[3] = {"trail.audio", "trail.panel", "trail.kids"};
    for (int i = 0; i < 3; ++i) {
        GameObject* item = st::Placed(names[i], trails, {0.5f, 0.5f}, {(i - 1) * 290.0f, 0}, {260, 300})->gameObject();
        // An emblem starts the tour on its own trail.
        st::Icon(item, "", platform::Color::clear())->raycastTarget = true;
        st::MakeButton(item)->onClick.AddPersistentListener(
            [splash, i] {
                TapastryListCanvas::currentlySelectedTrail = i;
                splash->GoToScene(GuideScene::Main);
            },
            splash);
        st::Icon(st::Placed("Icon", item, {0.5f, 1}, {0, -95}, {190, 190})->gameObject(), st::Trail(i).icon, st::white);
        st::Label(st::Placed("Name", item, {0.5f, 0}, {0, 40}, {260, 60})->gameObject(), Tr(labels[i]), st::type::caption,
                  st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
    }

    GameObject* start = st::Placed("StartButton", page, {0.5f, 0}, {0, 300}, {640, 136})->gameObject();
    st::PillButton(start, Tr("splash.start"), st::indigo, st::linen)
        ->onClick.AddPersistentListener([splash] { splash->GoToScene(GuideScene::Main); }, splash);

    // A returning visitor goes back to the page they opened last.
    if (AppData::Data().HasProgress()) {
        GameObject* resume = st::Placed("ContinueButton", page, {0.5f, 0}, {0, 450}, {760, 116})->gameObject();
        st::PillButton(resume, Tr("splash.continue"), st::woad, st::white)
            ->onClick.AddPersistentListener(
                [splash] {
                    TapastryListCanvas::resumeOnStart = true;
                    splash->GoToScene(GuideScene::Main);
                },
                splash);
    }

    st::Label(st::Placed("Footer", page, {0.5f, 0}, {0, 130}, {900, 60})->gameObject(),
              Tr("footer.circle"), st::type::caption, st::inkSoft,
              platform::FontStyle::Italic, platform::TextAnchor::MiddleCenter);

    // The opening: an indigo sheet over the page that lifts when the scene starts.
    GameObject* opening = st::Stretched("Opening", page)->gameObject();
    platform::Image* sheet = st::UIImage(opening, "");
    sheet->SetColor(st::indigo);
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
