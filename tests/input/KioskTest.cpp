#include <gtest/gtest.h>

#include <vector>

#include "platform/services/input/Input.h"
#include "TestSupport.h"
#include "platform/core/Runtime.h"
#include "platform/services/input/InputSystem.h"

using namespace platform;

namespace {

// Each case a run of its own: a quit request cannot be taken back.
struct KioskRun {
    KioskRun() {
        rt.UseFixedClock(1.0 / 60.0);
        // The runtime takes over the input system; `input` is a plain pointer to it, valid as long
        // as `rt` lives.
        input = rt.AddSubsystem(std::make_unique<InputSystem>());
    }
    void Keys(InputEvent::Kind kind, const std::vector<KeyCode>& keys) {
        for (KeyCode k : keys) {
            InputEvent e;
            e.kind = kind;
            e.key = k;
            input->Push(e);
        }
    }
    // Holds `held`, then presses Q, then lets everything go.
    bool ChordQuits(const std::vector<KeyCode>& held) {
        Keys(InputEvent::Kind::KeyDown, held);
        // The held keys get a frame of their own, so they are already down when Q is pressed.
        rt.Step();
        Keys(InputEvent::Kind::KeyDown, {KeyCode::Q});
        rt.Step();
        Keys(InputEvent::Kind::KeyUp, {KeyCode::Q});
        Keys(InputEvent::Kind::KeyUp, held);
        rt.Step();
        return rt.quitRequested();
    }
    Runtime rt;
    InputSystem* input = nullptr;
};

class KioskTest : public ::testing::Test {
protected:
    testing_support::LogCapture log;
};

TEST_F(KioskTest, OnlyTheWholeStaffChordEndsAKiosk) {
    struct Case {
        bool kiosk;
        std::vector<KeyCode> held;
        bool quits;
    };
    // Left and right keys both count, but all three modifiers are needed. The last case shows that
    // the chord does nothing outside kiosk mode.
    const std::vector<Case> cases = {
        {true, {KeyCode::LeftControl, KeyCode::LeftAlt, KeyCode::LeftShift}, true},
        {true, {KeyCode::RightControl, KeyCode::RightAlt, KeyCode::RightShift}, true},
        {true, {KeyCode::LeftControl, KeyCode::LeftAlt}, false},
        {true, {KeyCode::LeftControl, KeyCode::LeftShift}, false},
        {true, {}, false},
        {false, {KeyCode::LeftControl, KeyCode::LeftAlt, KeyCode::LeftShift}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        KioskRun run;
        run.input->SetKiosk(cases[i].kiosk);
        EXPECT_EQ(run.ChordQuits(cases[i].held), cases[i].quits);
    }
}

TEST_F(KioskTest, AKioskRefusesTheWindowsCloseRequest) {
    KioskRun run;
    // Kiosk mode must be set before the request comes, as it decides whether the request is
    // refused.
    run.input->SetKiosk(true);
    run.input->OnWindowCloseRequest();
    run.rt.Step();
    EXPECT_FALSE(run.rt.quitRequested());
    // The refusal is logged and names the chord that does work.
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "Ctrl+Alt+Shift+Q"));
    run.input->SetKiosk(false);
    run.input->OnWindowCloseRequest();
    run.rt.Step();
    EXPECT_TRUE(run.rt.quitRequested()) << "an ordinary window closes";
}

}  // namespace
