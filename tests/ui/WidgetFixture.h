#pragma once

// UI scenes for the widget tests: the headless UI runtime of the UI tests with
// an event system and a canvas, and builders for toggles, state machines and
// pointer gestures.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KState.h"
#include "toolkit/animation/KToggle.h"
#include "ui/UiFixture.h"

namespace widget_test {

// A state machine that notes every move asked of it and every arrival.
class RecordingState : public KState {
public:
    using KState::GoTo;
    void GoTo(int StateID) override {
        Note("go" + std::to_string(StateID));
        KState::GoTo(StateID);
    }
    void GoTo(int StateID, Action On_End) override {
        Note("go" + std::to_string(StateID));
        KState::GoTo(StateID, std::move(On_End));
    }
    void SnapTo(int ID) override {
        Note("snap" + std::to_string(ID));
        KState::SnapTo(ID);
    }
    void ArrivedOnState(int previousState, Action onEnd) override {
        Note("at" + std::to_string(targetState));
        KState::ArrivedOnState(previousState, std::move(onEnd));
    }
    void Note(const std::string& what) {
        if (journal) journal->push_back(what);
    }
    std::vector<std::string>* journal = nullptr;
};

class WidgetTest : public testing_support::UiTest {
protected:
    WidgetTest() {
        es = MakeEventSystem();
        canvas = MakeCanvas();
        rt.Step();
    }

    platform::GameObject* root() const { return canvas->gameObject(); }

    // A toggle on a new element (an image, so it also takes pointer events).
    KToggle* MakeToggle(const std::string& name, platform::GameObject* parent, float time = 0.2f) {
        platform::Image* img = MakeImage(name, parent ? parent : root(), {0, 0}, {100, 100});
        KToggle* t = img->gameObject()->AddComponent<KToggle>();
        t->time = time;
        return t;
    }

    // Four states (normal, pressed, clicked, inactive) of `time` each, no properties.
    RecordingState* MakeButtonStates(platform::GameObject* g, float time = 0.1f) {
        auto* s = g->AddComponent<RecordingState>();
        for (int i = 0; i < 4; ++i) s->CreateNewState(std::make_shared<SubState>(), time);
        s->Link();
        s->SnapTo(0);
        s->journal = &journal;
        return s;
    }

    void Press(platform::Vector2 at, int finger = 0) {
        FingerDown(finger, at);
        rt.Step();
    }
    void Release(platform::Vector2 at, int finger = 0) {
        FingerUp(finger, at);
        rt.Step();
    }
    void Tap(platform::Vector2 at) {
        Press(at);
        Release(at);
    }
    // A finger drag of `by` screen pixels in `moves` equal steps, one per frame.
    void Drag(platform::Vector2 from, platform::Vector2 by, int moves = 6, bool lift = true) {
        Press(from);
        for (int i = 1; i <= moves; ++i) {
            FingerMove(0, from + by * (static_cast<float>(i) / static_cast<float>(moves)));
            rt.Step();
        }
        if (lift) Release(from + by);
    }
    static float ScreenWidth() { return static_cast<float>(platform::Screen::width()); }

    void StepSeconds(float s) { rt.StepFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    platform::EventSystem* es = nullptr;
    platform::Canvas* canvas = nullptr;
    std::vector<std::string> journal;
};

}  // namespace widget_test
