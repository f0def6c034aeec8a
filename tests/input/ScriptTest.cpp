#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/Text.h"
#include "ui/UiFixture.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::UiTest;

namespace {

// `line` counts from 1, and `why` needs to be only a part of the message.
struct BadLine {
    const char* text;
    int line;
    const char* why;
};

TEST(ScriptParseTest, BadLinesAreReportedWithTheirNumber) {
    const BadLine cases[] = {
        {"wait 1\ntapp 3 4\n", 2, "unknown command 'tapp'"},
        {"# comment\n\nwait\n", 3, "wait needs SECONDS"},
        {"wait -1", 1, "wait needs SECONDS"},
        {"tap", 1, "tap needs X Y or an object path"},
        {"drag 1 2 3 4", 1, "drag needs X1 Y1 X2 Y2 SECONDS"},
        {"pinch 1 2 3 x 1", 1, "pinch needs"},
        {"twist 1 2 3 4", 1, "twist needs"},
        {"key", 1, "key needs one key NAME"},
        {"key Hyper", 1, "unknown key 'Hyper'"},
        {"type", 1, "type needs TEXT"},
        {"screenshot ../escape", 1, "screenshot needs a NAME without folders"},
        {"screenshot a b", 1, "screenshot needs a NAME"},
        {"expect Canvas/Button visible", 1, "expect ends in active or inactive"},
        {"expect active", 1, "expect needs OBJECT_PATH"},
        {"quit now", 1, "quit takes nothing"},
        {"drag 1 2 3 4 1 keep", 1, "drag needs X1 Y1 X2 Y2 SECONDS [hold]"},
        {"release 1 2", 1, "release takes nothing"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::Parse(c.text, "visit.txt", &error)) << c.text;
        EXPECT_NE(error.find("visit.txt:" + std::to_string(c.line) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ScriptParseTest, CommandsAndTheirArguments) {
    std::string error;
    auto s = Script::Parse(
        "wait 0.5\ntap 540 960\ntap Main Canvas/Start Button\ndrag 1 2 3 4 0.25\npinch 540 960 100 300 1\n"
        "twist 540 960 200 -90 0.5\nkey LeftControl\ntype Hello  there\nscreenshot first\n"
        "expect Main Canvas/Menu inactive\nquit\n",
        "v", &error);
    ASSERT_TRUE(s) << error;
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (auto& c : s->commands) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::TapPoint, K::TapObject, K::Drag, K::Pinch, K::Twist, K::Key, K::Type,
                                     K::Screenshot, K::Expect, K::Quit}));
    // Two numbers make a tap a point; anything else is an object path, which may contain spaces
    // and so runs to the end of the line.
    EXPECT_EQ(s->commands[2].path, "Main Canvas/Start Button");
    EXPECT_EQ(s->commands[3].b, Vector2(3, 4));
    EXPECT_FLOAT_EQ(s->commands[5].to, -90);
    // The two spaces inside the text are kept, as the text is not split into words.
    EXPECT_EQ(s->commands[7].text, "Hello  there");
    EXPECT_EQ(s->commands[9].path, "Main Canvas/Menu");
    EXPECT_FALSE(s->commands[9].expectActive);
    EXPECT_EQ(s->commands[10].line, 11);
}

// Every kind of space is one: a line of only a vertical tab or a form feed is
// blank, and any of them separates words.
TEST(ScriptParseTest, EveryKindOfSpaceIsBlankOrASeparator) {
    std::string error;
    auto s = Script::Parse(std::string("\v\n\f\n \v\f\t\r\n") + "wait\v0.5\n\ftap\f1\v2\f\n"
                           "expect\vMain Canvas/Menu\factive\v\ntype\fHello\vthere\f\n",
                           "v", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 4u);
    EXPECT_EQ(s->commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(s->commands[0].line, 4);
    EXPECT_EQ(s->commands[1].kind, ScriptCommand::Kind::TapPoint);
    EXPECT_EQ(s->commands[1].a, Vector2(1, 2));
    EXPECT_EQ(s->commands[2].path, "Main Canvas/Menu");
    // Spaces around the text are dropped, but the vertical tab inside it stays.
    EXPECT_EQ(s->commands[3].text, "Hello\vthere");

    const BadLine bad[] = {{"\v\n\f\nwait\v-1\n", 3, "wait needs SECONDS"}, {"\f\vquit\vnow\n", 1, "quit takes nothing"}};
    for (const auto& c : bad) {
        EXPECT_FALSE(Script::Parse(c.text, "visit.txt", &error));
        EXPECT_NE(error.find("visit.txt:" + std::to_string(c.line) + ": " + c.why), std::string::npos) << error;
    }
}

// A file saved with a UTF-8 byte-order mark reads like one without; a mark
// anywhere else is not a space.
TEST(ScriptParseTest, AByteOrderMarkAtTheStartIsNotPartOfTheFirstCommand) {
    std::string error;
    auto s = Script::Parse("\xEF\xBB\xBFwait 0.5\nquit\n", "v", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 2u);
    EXPECT_EQ(s->commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(s->commands[0].line, 1);
    EXPECT_FALSE(Script::Parse("wait 0.5\n\xEF\xBB\xBFquit\n", "visit.txt", &error));
    EXPECT_NE(error.find("visit.txt:2: unknown command"), std::string::npos) << error;
}

// Records the frame of each click and adds up the drag deltas, so a test can check both when and
// how far the pointer acted.
class Clicks : public Component, public IPointerClickHandler, public IDragHandler {
public:
    void OnPointerClick(PointerEventData&) override { frames.push_back(Time::frameCount()); }
    void OnDrag(PointerEventData& e) override { dragged += e.delta; }
    std::vector<uint64_t> frames;
    Vector2 dragged;
};

class ScriptTest : public UiTest {
protected:
    ScriptTest() {
        MakeEventSystem();
        Canvas* canvas = MakeCanvas();
        Image* button = MakeImage("Start Button", canvas->gameObject(), {0, -400}, {400, 200});
        clicks = button->gameObject()->AddComponent<Clicks>();
        // Exists but is inactive, for scripts that expect that state or must fail when they tap
        // it.
        MakeImage("Hidden", canvas->gameObject(), {0, 0}, {10, 10})->gameObject()->SetActive(false);
    }
    ScriptPlayer* Play(const std::string& text, const std::string& screenshots = "") {
        std::string error;
        auto s = Script::Parse(text, "visit.txt", &error);
        EXPECT_TRUE(s) << error;
        return rt.AddSubsystem(std::make_unique<ScriptPlayer>(*s, input, screenshots, true));
    }
    Clicks* clicks = nullptr;
};

TEST_F(ScriptTest, TapsByPathAndByPointReachTheHandler) {
    ScriptPlayer* p = Play("tap Canvas/Start Button\nwait 1\ntap 540 560\nexpect Canvas/Start Button active\nexpect Canvas/Hidden inactive\n");
    // The limit keeps a script that never finishes from hanging the test.
    for (int i = 0; i < 200 && !rt.quitRequested(); ++i) rt.Step();
    // Here the player runs after the input system, so its last events land a frame later.
    rt.Step();
    EXPECT_TRUE(p->finished());
    EXPECT_FALSE(p->failed());
    EXPECT_EQ(rt.exitCode(), 0);
    // The button's centre is 400 below the middle: 560 from the bottom in reference pixels.
    ASSERT_EQ(clicks->frames.size(), 2u);
    // A second apart (60 frames at the fixed 1/60 s), give or take the tap's own frames.
    EXPECT_NEAR(static_cast<double>(clicks->frames[1] - clicks->frames[0]), 62, 1);
}

TEST_F(ScriptTest, AFailedExpectOrMissingPathStopsWithExitCodeOne) {
    ScriptPlayer* p = Play("wait 0.1\nexpect Canvas/Hidden active\ntap 1 1\n");
    for (int i = 0; i < 100 && !rt.quitRequested(); ++i) rt.Step();
    EXPECT_TRUE(p->failed());
    EXPECT_EQ(rt.exitCode(), 1);
    EXPECT_NE(p->failure().find("visit.txt:2: expected 'Canvas/Hidden' to be active"), std::string::npos) << p->failure();
    EXPECT_TRUE(log.Contains(LogType::Error, "visit.txt:2"));
}

TEST_F(ScriptTest, TappingSomethingMissingOrHiddenFails) {
    for (const char* line : {"tap Canvas/Nothing", "tap Canvas/Hidden", "tap Nowhere"}) {
        // Each line gets its own log capture and runtime, since a failure and its exit code stay
        // with the runtime. The capture is declared first and so outlives the runtime, taking in
        // whatever that logs while it shuts down.
        testing_support::LogCapture quiet;
        Runtime local;
        local.UseFixedClock(1.0 / 60);
        auto* in = local.AddSubsystem(std::make_unique<InputSystem>());
        auto* p = local.AddSubsystem(std::make_unique<ScriptPlayer>(*Script::Parse(line, "v", nullptr), in, "", true));
        local.StepFrames(3);
        EXPECT_TRUE(p->failed()) << line;
        EXPECT_EQ(local.exitCode(), 1) << line;
    }
}

TEST_F(ScriptTest, DragsMoveInReferencePixelsAndTypedTextReachesAField) {
    Play("drag 540 560 740 560 0.2\nwait 0.1\n");
    // The script lasts 0.3 s, 18 frames at 1/60 s, so 40 frames leave room for the events to
    // arrive.
    rt.StepFrames(40);
    // 200 reference pixels are 100 screen pixels here.
    EXPECT_NEAR(clicks->dragged.x, 100, 0.5f);
    EXPECT_NEAR(clicks->dragged.y, 0, 0.5f);
    // The drag starts and ends on the same button but must not count as a click.
    EXPECT_TRUE(clicks->frames.empty());
}

TEST_F(ScriptTest, AHeldDragKeepsItsFingerDownUntilReleased) {
    class Held : public Component {
    public:
        int framesHeld = 0;
    protected:
        // The comparison adds 1 in a frame with exactly one finger and 0 otherwise.
        void Update() override { framesHeld += Input::touchCount() == 1; }
    };
    auto* held = GameObject::Create("Held")->AddComponent<Held>();
    ScriptPlayer* p = Play("drag 540 560 740 560 0.2 hold\nwait 0.5\nrelease\nwait 0.2\n");
    // The whole script takes 0.9 s, about 54 frames, so 60 cover the release and the wait after
    // it.
    rt.StepFrames(60);
    EXPECT_FALSE(p->failed()) << p->failure();
    EXPECT_NEAR(clicks->dragged.x, 100, 0.5f);
    // The drag's 0.2 s and the wait's 0.5 s with the finger down, then lifted.
    EXPECT_NEAR(held->framesHeld, 44, 2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(ScriptTest, AReleaseWithNothingHeldOrATapWhileHeldFails) {
    // In the second script the drag's finger is still down when the tap comes, so the tap fails
    // instead of adding a finger.
    for (const char* text : {"release\n", "drag 1 1 2 2 0.1 hold\ntap 540 560\n"}) {
        testing_support::LogCapture quiet;
        Runtime local;
        local.UseFixedClock(1.0 / 60);
        auto* in = local.AddSubsystem(std::make_unique<InputSystem>());
        auto* p = local.AddSubsystem(std::make_unique<ScriptPlayer>(*Script::Parse(text, "v", nullptr), in, "", true));
        local.StepFrames(20);
        EXPECT_TRUE(p->failed()) << text;
        EXPECT_EQ(local.exitCode(), 1) << text;
    }
}

TEST_F(ScriptTest, ScreenshotsAreWrittenByName) {
    TempDir dir;
    Play("wait 0.05\nscreenshot start\nwait 0.05\n", dir.path);
    rt.StepFrames(10);
    // The script gives a bare name; the player adds the folder and the .png ending. The picture
    // has the screen's size, not the reference size.
    auto shot = Texture2D::LoadFromFile(dir.File("start.png"));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 540);
    EXPECT_EQ(shot->height(), 960);
}

TEST_F(ScriptTest, PinchesAndTwistsUseTwoFingers) {
    class Fingers : public Component {
    public:
        // A negative startDistance means that two fingers have not been seen yet.
        float startDistance = -1, endDistance = -1, turned = 0;
        int maxFingers = 0;
    protected:
        void Update() override {
            maxFingers = std::max(maxFingers, Input::touchCount());
            // Frames without exactly two fingers are skipped, so endDistance and turned keep their
            // values from the last frame in which both were down.
            if (Input::touchCount() != 2) return;
            Vector2 d = Input::GetTouch(1).position - Input::GetTouch(0).position;
            if (startDistance < 0) {
                startDistance = d.magnitude();
                startAngle = std::atan2(d.y, d.x);
            }
            endDistance = d.magnitude();
            turned = (std::atan2(d.y, d.x) - startAngle) * Mathf::Rad2Deg;
        }
        float startAngle = 0;
    };
    auto* f = GameObject::Create("Fingers")->AddComponent<Fingers>();
    // The distance between the fingers goes from 200 to 600 reference pixels, which is 100 to 300
    // on the screen. A quarter of a second is 15 frames, well within the 30 stepped.
    Play("pinch 540 960 200 600 0.25\n");
    rt.StepFrames(30);
    EXPECT_EQ(f->maxFingers, 2);
    EXPECT_NEAR(f->startDistance, 100, 0.5f);  // reference pixels are half size here
    EXPECT_NEAR(f->endDistance, 300, 0.5f);

    // A fresh recorder, because the first one has already fixed its start distance and angle on
    // the pinch.
    auto* g = GameObject::Create("Fingers2")->AddComponent<Fingers>();
    Play("twist 540 960 400 90 0.25\n");
    rt.StepFrames(30);
    EXPECT_NEAR(g->startDistance, 200, 0.5f);
    EXPECT_NEAR(g->endDistance, 200, 0.5f);
    // A positive angle is a counter-clockwise turn, as atan2 measures it with y pointing up. The
    // fingers stay 200 screen pixels apart meanwhile.
    EXPECT_NEAR(g->turned, 90, 0.5f);
}

}  // namespace
