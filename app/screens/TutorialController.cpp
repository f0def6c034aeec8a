/*
 * Plays the trail list's prompts as chains of toggle transitions, where the end of one step starts
 * the next. A tutorial opens background first and panel last, and closes in the opposite order.
 * The callbacks hold Ref handles and look the objects up again when they run, since a transition
 * may outlast them. What has been seen is written to the shared AppData record and saved straight
 * away.
 */
#include "app/screens/TutorialController.h"

#include <string>

#include "app/screens/Hiding.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/AppData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KToggle.h"

namespace app {

namespace {

// Used for the log only. 0 to 2 are the trail indexes ShowCurrentTutorial switches on; a value
// without a name is printed as its number, so 7 gives "7".
std::string AVTypeName(int value) {
    switch (value) {
        case 0: return "AV9";
        case 1: return "AV10";
        case 2: return "AV11";
        case 3: return "Collectable";
        case -1: return "NULL";
        default: return std::to_string(value);
    }
}

}  // namespace

// The order on screen is cover, left arrow, right arrow, container, then the callback. The steps
// are written last to first because each lambda captures the one that follows it. Without a cover
// nothing is shown and the callback is not called.
void TutorialController::ShowArrowPrompt(Action callback) {
    KToggle* cover = arrowCoverFadeToggle.get();
    if (!cover) return;
    cover->gameObject()->SetActive(true);
    platform::Ref<TutorialController> self(this);
    cover->Show([self, callback] {
        TutorialController* me = self.get();
        if (!me) return;
        // The hand starts once the cover is up and moves alongside the arrows; no later step waits
        // for it.
        if (auto* hand = me->swipeHandToggleLoop.get()) hand->StartLoop(1);
        auto afterContainer = [self, callback] {
            TutorialController* me = self.get();
            if (!me) return;
            // Called while the cover is still up; the cover starts to hide only afterwards.
            if (callback) callback();
            HideThenDeactivate(me->arrowCoverFadeToggle.get());
        };
        auto afterRight = [self, afterContainer] {
            if (TutorialController* me = self.get())
                if (auto* container = me->arrowContainerToggle.get()) container->Show(afterContainer);
        };
        auto afterLeft = [self, afterRight] {
            if (TutorialController* me = self.get())
                if (auto* right = me->rightArrow.get()) right->Show(afterRight);
        };
        if (auto* left = me->leftArrow.get()) left->Show(afterLeft);
    });
}

// The background appears at once and its fade is animated. The tutorial's object stays as it was
// until the fade has finished, so its own entrance plays over the darkened background.
void TutorialController::ShowTutorial(platform::GameObject* AVObject, KToggle* AVToggle) {
    if (auto* bg = backgroundToggle.get()) bg->QuickShow();
    KToggle* fade = backgroundFadeToggle.get();
    platform::Ref<platform::GameObject> obj(AVObject);
    platform::Ref<KToggle> toggle(AVToggle);
    auto shown = [obj, toggle] {
        if (auto* o = obj.get()) o->SetActive(true);
        if (auto* t = toggle.get()) t->Show();
    };
    // Without a fade the tutorial opens immediately instead of waiting for an end that would not
    // come.
    if (fade)
        fade->Show(shown);
    else
        shown();
}

void TutorialController::HideTutorial(platform::GameObject* AVObject, KToggle* AVToggle) {
    HideTutorial(AVObject, AVToggle, nullptr);
}

// Hides the panel, deactivates its object, lifts the fade, snaps the background away and then
// calls back. A missing toggle skips its transition, but the steps after it still run.
void TutorialController::HideTutorial(platform::GameObject* AVObject, KToggle* AVToggle, Action callback) {
    platform::Ref<TutorialController> self(this);
    platform::Ref<platform::GameObject> obj(AVObject);
    auto faded = [self, callback] {
        if (TutorialController* me = self.get())
            if (auto* bg = me->backgroundToggle.get()) bg->QuickHide();
        // Outside the check on the controller, so it runs even if the controller is gone; a
        // callback that needs the controller must check for itself, as HideTrailTutorial's does.
        if (callback) callback();
    };
    auto hidden = [self, obj, faded] {
        if (auto* o = obj.get()) o->SetActive(false);
        TutorialController* me = self.get();
        KToggle* fade = me ? me->backgroundFadeToggle.get() : nullptr;
        if (fade)
            fade->Hide(faded);
        else
            faded();
    };
    if (AVToggle)
        AVToggle->Hide(hidden);
    else
        hidden();
}

void TutorialController::ShowAV9Tutuorial() { ShowTutorial(AV9TutObj.get(), AV9Toggle.get()); }
void TutorialController::ShowAV10Tutuorial() { ShowTutorial(AV10TutObj.get(), AV10Toggle.get()); }
void TutorialController::ShowAV11Tutuorial() { ShowTutorial(AV11TutObj.get(), AV11Toggle.get()); }

void TutorialController::HideAV9Tutotial() { HideTrailTutorial(AVType::AV9, AV9TutObj.get(), AV9Toggle.get()); }
void TutorialController::HideAV10Tutotial() { HideTrailTutorial(AVType::AV10, AV10TutObj.get(), AV10Toggle.get()); }
void TutorialController::HideAV11Tutotial() { HideTrailTutorial(AVType::AV11, AV11TutObj.get(), AV11Toggle.get()); }

// The flags are handled after the background has gone, so the zoom prompt starts on a clear map.
// Closing a first tutorial, say AV9, sets its flag and runs the prompt; closing AV10 later sets
// only the AV10 flag, because the prompt is already recorded.
void TutorialController::HideTrailTutorial(AVType type, platform::GameObject* obj, KToggle* toggle) {
    platform::Ref<TutorialController> self(this);
    HideTutorial(obj, toggle, [self, type] {
        TutorialController* me = self.get();
        if (!me) return;
        const AppData& data = AppData::Data();
        const bool viewed = type == AVType::AV9    ? data.AV9TutotialViewed
                            : type == AVType::AV10 ? data.AV10TutotialViewed
                                                   : data.AV11TutotialViewed;
        // Checked first so that closing a tutorial seen before doesn't save the record again.
        if (!viewed) me->SetAVTutoialViewed(type);
        if (!AppData::Data().PinchZoomPrompted) {
            me->ShowMapZoomPrompt();
            // Recorded as the prompt starts, not when it ends, so a prompt cut short is not
            // repeated.
            me->SetPinchZoomViewed();
        }
    });
}

// Reads the selected trail from the list's static field, so it needs no reference to the list. A
// value outside 0 to 2 is logged but opens nothing.
void TutorialController::ShowCurrentTutorial() {
    const int current = TapastryListCanvas::currentlySelectedTrail;
    platform::Debug::Log("ShowCurrentTutorial: " + AVTypeName(current), this);
    switch (current) {
        case 0: ShowAV9Tutuorial(); break;
        case 1: ShowAV10Tutuorial(); break;
        case 2: ShowAV11Tutuorial(); break;
        default: break;
    }
}

void TutorialController::SetAVTutoialViewed(AVType _AVType) {
    AppData& data = AppData::Data();
    switch (_AVType) {
        case AVType::AV9: data.AV9TutotialViewed = true; break;
        case AVType::AV10: data.AV10TutotialViewed = true; break;
        case AVType::AV11: data.AV11TutotialViewed = true; break;
        default: break;
    }
    AppData::SaveData();
}

void TutorialController::SetPinchZoomViewed() {
    AppData::Data().PinchZoomPrompted = true;
    AppData::SaveData();
}

void TutorialController::ShowMapZoomPrompt() { ShowMapZoomPrompt(nullptr); }

// The fade-in and the scale loop start together, and the end of the loop, not of the fade, begins
// the closing.
void TutorialController::ShowMapZoomPrompt(Action callback) {
    platform::GameObject* obj = pinchZoomObject.get();
    if (obj) obj->SetActive(true);
    KToggle* fade = pinchZoomFadeToggle.get();
    if (fade) fade->Show();
    platform::Ref<TutorialController> self(this);
    auto loopsEnded = [self, callback] {
        TutorialController* me = self.get();
        if (!me) return;
        auto done = [self, callback] {
            // Called once the fade is out but before the prompt's object is deactivated.
            if (callback) callback();
            if (TutorialController* me = self.get())
                if (auto* o = me->pinchZoomObject.get()) o->SetActive(false);
        };
        if (KToggle* f = me->pinchZoomFadeToggle.get())
            f->Hide(done);
        else
            done();
    };
    // Without a loop there is nothing to wait for, so the prompt closes right away.
    if (KToggle* loop = pinchZoomScaleLoop.get())
        loop->StartLoop(2, nullptr, nullptr, loopsEnded);
    else
        loopsEnded();
}

}  // namespace app
