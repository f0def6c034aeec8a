/*
 * Checks the in-game console from log message to visible label. Messages arrive either through
 * Debug, which needs the console to be listening, or straight through HandleLog, which lets a test
 * choose the trace and kind. The console queues them, trims old ones and writes marked-up text to
 * the label. Shown() parses that markup back, so the tests can compare what a reader sees with
 * what was logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/services/render/TextLayout.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/core/KConsole.h"

using namespace platform;
using namespace Kest::DeveloperTools::Console;

namespace {

class KConsoleTest : public testing_support::RuntimeTest {
protected:
    KConsoleTest() {
        GameObject* g = CreateUIObject("Console")->gameObject();
        label = g->AddComponent<RichTextLabel>();
        console = g->AddComponent<KConsole>();
        console->consoleOutput = label;
    }
    // What the label shows, as a reader sees it: the text of its runs.
    std::string Shown() const {
        std::string out;
        for (const TextRun& r : TextLayout::Parse(label->text(), TextSettings{})) {
            // The cast keeps only the low byte, so the result matches the original text for ASCII
            // alone.
            for (char32_t c : r.text) out.push_back(static_cast<char>(c));
            if (r.lineBreakAfter) out.push_back('\n');
        }
        return out;
    }
    RichTextLabel* label = nullptr;
    KConsole* console = nullptr;
};

TEST_F(KConsoleTest, SixMessagesInARowLeaveTheLastFour) {
    for (int i = 1; i <= 6; ++i) Debug::Log("m" + std::to_string(i));
    ASSERT_EQ(console->queue().size(), 4u);
    EXPECT_EQ(console->queue().front().message, "<color=green>m3</color>");
    EXPECT_EQ(Shown(), "m3\nm4\nm5\nm6\n");
}

TEST_F(KConsoleTest, AScrollbackBelowTwoCountsAsTwoSoTheNewestMessageShows) {
    for (int size : {1, 0, -3}) {
        // Clearing first keeps the message left by the previous size from affecting this one's
        // count.
        console->ClearConsole();
        console->scrollbackSize = size;
        Debug::Log("first");
        Debug::Log("second");
        // With the size treated as two, logging two messages leaves one in the queue, and it must
        // be the newer.
        ASSERT_EQ(console->queue().size(), 1u) << size;
        EXPECT_EQ(Shown(), "second\n") << size;
    }
}

TEST_F(KConsoleTest, EachKindIsGatedByItsFlagAndColouredByItsKind) {
    struct Case {
        LogKind kind;
        bool showLog, showWarning, showError;
        bool shown;
        const char* colour;
        bool withTrace;
    };
    // Every hidden row has just one flag off, which shows the flag that gates its kind: clearing
    // ShowLog hides Log and Error, ShowWarning hides Warning, and ShowError hides Exception.
    // Assert appears even with all three off. Only Error and Exception add the trace.
    const Case cases[] = {
        {LogKind::Log, true, true, true, true, "green", false},
        {LogKind::Log, false, true, true, false, "", false},
        {LogKind::Error, true, true, true, true, "red", true},
        {LogKind::Error, false, true, true, false, "", false},
        {LogKind::Warning, true, true, true, true, "yellow", false},
        {LogKind::Warning, true, false, true, false, "", false},
        {LogKind::Exception, false, true, true, true, "red", true},
        {LogKind::Exception, true, true, false, false, "", false},
        {LogKind::Assert, false, false, false, true, "", false},
    };
    for (const Case& c : cases) {
        console->ClearConsole();
        console->ShowLog = c.showLog;
        console->ShowWarning = c.showWarning;
        console->ShowError = c.showError;
        // A marker text tells a label that was left alone from one that was rewritten, even if
        // rewritten as empty.
        label->SetText("unchanged");
        console->HandleLog("text", "trace", c.kind);
        const int kind = static_cast<int>(c.kind);
        if (!c.shown) {
            EXPECT_TRUE(console->queue().empty()) << kind;
            EXPECT_EQ(label->text(), "unchanged") << kind;
            continue;
        }
        ASSERT_EQ(console->queue().size(), 1u) << kind;
        EXPECT_EQ(console->queue().back().message, std::string("<color=") + c.colour + ">text</color>") << kind;
        EXPECT_EQ(Shown(), c.withTrace ? "text\ntrace\n" : "text\n") << kind;
        const auto runs = TextLayout::Parse(label->text(), TextSettings{});
        // This has to stop the test when no runs exist, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(runs.empty()) << kind;
        EXPECT_EQ(runs.front().hasColor, *c.colour != 0) << kind;
    }
}

TEST_F(KConsoleTest, MarkupInAMessageShowsAsTyped) {
    // The message brings its own closing noparse tag, so merely wrapping it in noparse would end
    // the escape early and let the size tag take effect.
    const std::string tricky = "<b>bold</b> <color=red>x</color> </noparse><size=90>big";
    console->HandleLog(tricky, "", LogKind::Log);
    EXPECT_EQ(Shown(), tricky + "\n");
    // Matching text is not enough: a tag that took effect would show up in the style of a run, so
    // each run is checked too.
    for (const TextRun& r : TextLayout::Parse(label->text(), TextSettings{})) {
        EXPECT_FALSE(r.bold);
        EXPECT_EQ(r.size, TextSettings{}.fontSize);
    }
}

TEST_F(KConsoleTest, OverlongLessThanSignsCannotCloseTheEscape) {
    // C0 BC is an overlong '<': it reads as two malformed bytes, never as a tag.
    const std::string sneaky = "a\xC0\xBC/noparse><b>bold";
    console->HandleLog(sneaky, "", LogKind::Log);
    for (const TextRun& r : TextLayout::Parse(label->text(), TextSettings{})) EXPECT_FALSE(r.bold);
    // (Shown() keeps the low byte of each character: U+FFFD shows as FD.)
    EXPECT_EQ(Shown(), std::string("a\xFD\xFD/noparse><b>bold\n"));
}

TEST_F(KConsoleTest, ItListensOnlyWhileActiveAndClearEmptiesIt) {
    console->gameObject()->SetActive(false);
    // A message logged while the object is inactive is lost, not held back: after reactivation the
    // queue holds just the new warning.
    Debug::Log("while away");
    EXPECT_TRUE(console->queue().empty());
    console->gameObject()->SetActive(true);
    Debug::LogWarning("back");
    EXPECT_EQ(console->queue().size(), 1u);
    console->ClearConsole();
    EXPECT_TRUE(console->queue().empty());
    // Clearing must blank the label as well as the queue, or old messages would stay on screen
    // until the next one arrived.
    EXPECT_EQ(label->text(), "");
}

}  // namespace
