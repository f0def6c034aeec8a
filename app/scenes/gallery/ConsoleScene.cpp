/*
 * Shows the developer console at work on a page of its own. A timed logger writes sample lines to
 * the platform's log and, after each round of them, hands one exception straight to the console.
 * The console writes into a text box on a dark panel; one component resizes the text box and
 * another the panel round it. Below, three switches write directly into the console's flags, and
 * buttons change the scrollback between 2 and 12 or clear the output.
 */
#include <array>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/core/KConsole.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;
using Kest::DeveloperTools::Console::KConsole;

namespace {

// Logs a visit's worth of messages, one every interval, round and round.
class TimedLogger : public platform::Component {
public:
    // Seconds between lines; read afresh at each wait, so a change counts from the next wait on.
    float interval = 1.0f;
    platform::Ref<KConsole> console;  // caught exceptions go to it directly

protected:
    // The coroutine has no end of its own and runs for as long as the component lets it.
    void Start() override { StartCoroutine(Run()); }

private:
    platform::FrameTask Run() {
        struct Line {
            platform::LogType type;
            const char* text;
        };
        // Static, so the lines do not live in the coroutine's frame and the reference taken in the
        // loop stays good across the wait.
        static constexpr std::array<Line, 6> lines{{
            {platform::LogType::Log, "Visitor opened panel 4, The Mill Race"},
            {platform::LogType::Warning, "Narration AV9_03_CloserLook is slow to load"},
            {platform::LogType::Log, "Stickers found: 3 of 12"},
            {platform::LogType::Error, "Feedback upload failed: the server answered 503"},
            {platform::LogType::Log, "A message with <b>markup</b> shows exactly as typed"},
            {platform::LogType::Warning, "Camera permission not granted yet"},
        }};
        int round = 0;
        // The index only grows and is wrapped by the remainder: 5 and 11 are both the last line,
        // ending rounds 1 and 2.
        for (size_t i = 0;; ++i) {
            const Line& l = lines[i % lines.size()];
            platform::Debug::Write(l.type, l.text, this);
            co_await platform::WaitForSeconds{interval};
            // This test comes after the wait, so the exception follows the sixth line by one
            // interval and the next round's first line comes right behind it without a pause. The
            // round number rises only when a console is there to be told.
            if (i % lines.size() == lines.size() - 1 && console)
                console->HandleLog("Exception: the trail text ended early (round " + std::to_string(++round) + ")",
                                   "TrailData.Parse at line 12", Kest::DeveloperTools::Console::LogKind::Exception);
        }
    }
};

// A switch for one of the console's flags: selected while the flag is set.
void FlagSwitch(GameObject* row, const char* name, float x, const char* label, bool* flag, KConsole* console) {
    GameObject* b = st::Placed(name, row, {0.5f, 0.5f}, {x, 0}, {110, 110})->gameObject();
    Kest::KUI_RadioButton* radio = RadioIcon(b, "Icon_Tick");
    // Selects the switch without looking at the flag, so the flag is expected to start out true.
    // It happens before the listener is added, so this first selection does not write to the flag.
    radio->QuickSelect();
    // The bare pointer leads to a member of the console, so the listener must not be called once
    // the console is gone.
    radio->OnToggle.AddPersistentListener([flag](bool on) { *flag = on; }, console);
    st::Label(st::Placed("Label", b, {0.5f, 0}, {0, -40}, {220, 50})->gameObject(), label, st::type::caption, st::ink,
              platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
}

}  // namespace

void BuildConsoleScene(platform::Scene&) {
    GameObject* page = MakePage(2, "ConsoleCanvas",
                                "The developer console shows the newest log lines in colour: green messages, yellow "
                                "warnings, red errors with where they came from. A logger writes one every second. "
                                "Switch kinds off, change the scrollback, or clear it.");
    GameObject* content = page->transform()->Find("Content")->gameObject();
    SectionLabel(content, "Heading", "DEVELOPER CONSOLE: the log as it happens", 40);

    GameObject* panel = st::Placed("ConsolePanel", content, {0.5f, 1}, {0, -110}, {1080 - 2 * st::space::margin, 200})->gameObject();
    // With the pivot on the top edge a change of height moves only the bottom, so the panel grows
    // downward and its top stays 110 below the content's top.
    panel->GetComponent<platform::RectTransform>()->SetPivot({0.5f, 1});
    st::SlicedImage(panel, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::ink);
    platform::RectTransform* textRect = platform::CreateUIObject("Output", panel);
    // Stretched across the panel's width but tied to its top edge alone, so the text box has a
    // height of its own that does not follow the panel's. The lower offset of -100 is only a
    // starting height, as textResize works on this rect.
    textRect->SetAnchors({0, 1}, {1, 1});
    textRect->SetPivot({0.5f, 1});
    textRect->SetOffsetMin({st::space::m, -100});
    textRect->SetOffsetMax({-st::space::m, -st::space::m});
    platform::RichTextLabel* output = st::Label(textRect->gameObject(), "", st::type::caption, st::linen);
    auto* textResize = textRect->gameObject()->AddComponent<Kest::KUI_TextProResize>();
    textResize->textBox = output;
    textResize->targetRect = textRect;
    // The panel grows round its text.
    auto* resize = panel->AddComponent<Kest::KUI_ContentResize>();
    resize->resizeTarget = panel->GetComponent<platform::RectTransform>();
    resize->verticalPadding = st::space::m;
    // Links the two resizers: through this entry the panel's resizer learns which text it has to
    // fit.
    resize->changingText.emplace_back(textResize);

    auto* console = panel->AddComponent<KConsole>();
    console->consoleOutput = output;
    console->resizer = resize;
    console->scrollbackSize = 6;

    GameObject* logger = GameObject::Create("Logger");
    logger->AddComponent<TimedLogger>()->console = console;

    GameObject* flags = st::Placed("Flags", content, {0.5f, 0}, {0, 420}, {1080, 140})->gameObject();
    FlagSwitch(flags, "ShowLog", -330, "Messages", &console->ShowLog, console);
    FlagSwitch(flags, "ShowWarning", 0, "Warnings", &console->ShowWarning, console);
    FlagSwitch(flags, "ShowError", 330, "Exceptions", &console->ShowError, console);

    GameObject* row = st::Placed("Scrollback", content, {0.5f, 0}, {0, 240}, {1080, 110})->gameObject();
    platform::RichTextLabel* count = st::Label(st::Placed("Count", row, {0.5f, 0.5f}, {0, 0}, {380, 100})->gameObject(), "",
                                               st::type::body, st::ink, platform::FontStyle::Bold,
                                               platform::TextAnchor::MiddleCenter);
    // Holds only pointers, so the copies in both listeners update the same label from the
    // console's current value.
    auto show = [console, count] { count->SetText("Scrollback " + std::to_string(console->scrollbackSize)); };
    // Puts in the starting value. Later the label changes only on a press of the two buttons, so
    // other code that sets the scrollback must refresh it too.
    show();
    GameObject* less = st::Placed("Less", row, {0.5f, 0.5f}, {-300, 0}, {110, 110})->gameObject();
    st::IconButton(less, "Icon_ArrowLeft", st::indigo, st::linen)
        ->onClick.AddPersistentListener(
            [console, show] {
                // Below 2 the console would count as 2 anyway.
                if (console->scrollbackSize > 2) --console->scrollbackSize;
                show();
            },
            console);
    GameObject* more = st::Placed("More", row, {0.5f, 0.5f}, {300, 0}, {110, 110})->gameObject();
    st::IconButton(more, "Icon_ArrowRight", st::indigo, st::linen)
        ->onClick.AddPersistentListener(
            [console, show] {
                // Stops at 12: from the starting 6, six presses reach the limit and a seventh
                // changes nothing.
                if (console->scrollbackSize < 12) ++console->scrollbackSize;
                show();
            },
            console);

    GameObject* clear = st::Placed("ClearButton", content, {0.5f, 0}, {0, 90}, {420, 110})->gameObject();
    // Clearing does not stop the logger, so new lines appear again at its next interval.
    st::PillButton(clear, "Clear", st::madder, st::white)
        ->onClick.AddPersistentListener([console] { console->ClearConsole(); }, console);
}

}  // namespace app::gallery
