/*
 * Projects a world position to the screen, converts it to canvas units and puts a UI element
 * there. A position given to Show is projected once, at the call, while a transform kept in target
 * is projected again in every LateUpdate. The timed shows go through ShowThenHide, which chains
 * the toggle's show, the caller's callback and a delayed hide held in hideTask_. The text variant
 * sets its label and then uses the same shows.
 */
#include "toolkit/ui/KUI_3DAnchor.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "toolkit/animation/KCouroutine.h"

namespace Kest {

void KUI_3DAnchor::Awake() {
    canvas_.Reset(GetComponentInParent<platform::Canvas>(true));
    if (!anim) anim.Reset(GetComponent<KToggle>());
    if (!selfRect) selfRect.Reset(dynamic_cast<platform::RectTransform*>(transform()));
    // An assigned camera wins, then the main one, then the first of all cameras. With none at all,
    // ScreenPlace keeps answering with the off-screen place.
    if (!mainCam) {
        platform::Camera* cam = platform::Camera::main();
        if (!cam && !platform::Camera::allCameras().empty()) cam = platform::Camera::allCameras().front();
        mainCam.Reset(cam);
    }
}

platform::Vector2 KUI_3DAnchor::ScreenPlace(platform::Vector3 world) const {
    platform::Camera* cam = mainCam.get();
    if (!cam) return {offScreen_.x, offScreen_.y};
    platform::Vector3 screen = cam->WorldToScreenPoint(world);
    // A point behind the camera still projects to some x and y, so without this check the element
    // would appear over the wrong spot.
    if (screen.z < 0) return {offScreen_.x, offScreen_.y};
    // Screen pixels become canvas units: a point at (960, 540) under a scale of 1.5 lands at (640,
    // 360).
    float s = canvas_ ? canvas_->scaleFactor() : 1.0f;
    return {screen.x / s, screen.y / s};
}

void KUI_3DAnchor::PlaceAt(platform::Vector3 world) {
    if (selfRect) selfRect->SetAnchoredPosition(ScreenPlace(world));
}

void KUI_3DAnchor::LateUpdate() {
    if (platform::Transform* t = target.get()) PlaceAt(t->position());
}

void KUI_3DAnchor::Hide() {
    KCouroutine::StopIfNotNull(&hideTask_, this);
    if (anim) anim->Hide();
}

void KUI_3DAnchor::ShowThenHide(Action onShow, float after, bool hideLater, float delay) {
    // A timer left from an earlier show would otherwise cut this one short: if it had one second
    // left, a new five-second show could vanish after one.
    KCouroutine::StopIfNotNull(&hideTask_, this);
    if (!anim) {
        platform::Debug::LogError("KUI_3DAnchor on " + gameObject()->GetPath() + " has no toggle", this);
        return;
    }
    // The callbacks run later, when the element may be gone, so they hold a Ref and test it. It is
    // tested again after onShow, which may itself destroy the element.
    platform::Ref<KUI_3DAnchor> self(this);
    Action shown = [self, onShow = std::move(onShow), after, hideLater] {
        if (!self) return;
        if (onShow) onShow();
        if (!self) return;
        if (!hideLater) return self->Hide();
        // The wait is counted from the toggle's callback, not from the call to Show, so the show's
        // delay does not shorten it.
        self->hideTask_ = KCouroutine::Start_WaitDo(
            after,
            [self] {
                if (self) self->Hide();
            },
            self.get());
    };
    if (delay > 0) anim->Show(std::move(shown), delay);
    else anim->Show(std::move(shown));
}

void KUI_3DAnchor::Show(platform::Transform* follow) {
    KCouroutine::StopIfNotNull(&hideTask_, this);
    target.Reset(follow);
    // Placed at once, so the element does not start showing at its old place. A null follow ends
    // the following and leaves the position alone.
    if (follow) PlaceAt(follow->position());
    if (anim) anim->Show();
}

void KUI_3DAnchor::Show(platform::Transform* follow, float _Time) {
    target.Reset(follow);
    if (follow) PlaceAt(follow->position());
    ShowThenHide(nullptr, _Time, true, 0);
}

void KUI_3DAnchor::Show(platform::Vector3 position) {
    KCouroutine::StopIfNotNull(&hideTask_, this);
    PlaceAt(position);
    if (anim) anim->Show();
}

void KUI_3DAnchor::Show(platform::Vector3 position, float _Time) {
    PlaceAt(position);
    ShowThenHide(nullptr, _Time, true, 0);
}

void KUI_3DAnchor::Show(platform::Vector3 position, Action onShow) {
    PlaceAt(position);
    // With hideLater false, the element hides right after onShow, and the 0 seconds are not used.
    ShowThenHide(std::move(onShow), 0, false, 0);
}

void KUI_3DAnchor::Show(platform::Vector3 position, Action onShow, float _Time) {
    PlaceAt(position);
    ShowThenHide(std::move(onShow), _Time, true, 0);
}

void KUI_3DAnchor::Show(platform::Vector3 position, Action onShow, float _Time, float delay) {
    PlaceAt(position);
    ShowThenHide(std::move(onShow), _Time, true, delay);
}

// ---------------------------------------------------------------- KUI_3DAnchorTxt

void KUI_3DAnchorTxt::Awake() {
    KUI_3DAnchor::Awake();
    if (!textMesh) textMesh.Reset(GetComponentInChildren<platform::RichTextLabel>());
}

void KUI_3DAnchorTxt::SetText(const std::string& text) {
    // Without a label the text is dropped and the show goes on.
    if (textMesh) textMesh->SetText(text);
}

void KUI_3DAnchorTxt::Show(const std::string& text, platform::Vector3 position) {
    SetText(text);
    Show(position);
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Transform* follow) {
    SetText(text);
    Show(follow);
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Transform* follow, float _Time) {
    SetText(text);
    Show(follow, _Time);
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Vector3 position, float _Time) {
    SetText(text);
    Show(position, _Time);
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Vector3 position, Action onShow) {
    SetText(text);
    Show(position, std::move(onShow));
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Vector3 position, Action onShow, float _Time) {
    SetText(text);
    Show(position, std::move(onShow), _Time);
}
void KUI_3DAnchorTxt::Show(const std::string& text, platform::Vector3 position, Action onShow, float _Time,
                           float delay) {
    SetText(text);
    Show(position, std::move(onShow), _Time, delay);
}

}  // namespace Kest
