/*
 * Places a pin at its node of the trail's graph, colours it and shows it, then keeps it readable
 * from frame to frame. SetData does all the filling, and a pin without a position ends up
 * inactive. LateUpdate first turns the face to the camera and then adjusts the number's tag,
 * because the tag is measured by its corners as they project on the screen.
 */
#include "app/screens/TapestryPlectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/screens/Hiding.h"
#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/SpriteRenderer.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Sprite.h"

namespace app {

void TapestryPlectrum::SetData(int id, int kGraphIndex, AVType _AVType, platform::Color colour, platform::Color darkColour,
                               float delay, Action onClicked_) {
    panelId = id;
    // The panel's own number, as its card and page show it, not its place in the trail.
    if (auto* t = plectrumText.get()) {
        t->SetText(Pref::IDToString(id));
        t->SetColor(_AVType == AVType::AV11 ? AV11NumberColour : numberColour);
    }
    std::optional<platform::Vector3> at;
    // Stays empty both when there is no Pref and when the node has no position; the two cases end
    // alike, with the pin hidden below.
    if (Pref* pref = Pref::I()) at = pref->getPlectrumPos(kGraphIndex, _AVType);
    if (at) transform()->SetLocalPosition(*at);
    if (auto* t = panelNumberText.get()) t->SetText(Tr("pin.panel", {Pref::IDToString(id)}));
    if (auto* s = plectrumImage.get()) s->SetColor(colour);
    if (auto* s = plectrumCircle.get()) s->SetColor(darkColour);
    if (KToggle* button = colourButton.get()) {
        for (auto& m : button->modules) {
            auto* change = dynamic_cast<TMB_SP_ColorChange*>(m.get());
            if (!change) continue;
            // The released colour matches the one just given to the pin's sprite, so letting go
            // returns it to the trail's colour. Only the first colour-change module is set.
            change->colorChangeOff = colour;
            if (_AVType == AVType::AV9) change->colorChangeOn = AV9ColourOn;
            else if (_AVType == AVType::AV10) change->colorChangeOn = AV10ColourOn;
            else if (_AVType == AVType::AV11) change->colorChangeOn = AV11ColourOn;
            break;
        }
    }
    onClicked = std::move(onClicked_);
    // A reused pin would otherwise stand at the node of its previous panel.
    if (!at) {
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(true);
    if (auto* show = tMainShow.get()) show->Show(delay);
}

void TapestryPlectrum::OnPrimaryClick() {
    if (onClicked) onClicked();
}

void TapestryPlectrum::ShowPanelNumber() {
    if (auto* t = panelNumberToggle.get()) t->Show();
}

void TapestryPlectrum::HidePanelNumber() {
    if (auto* t = panelNumberToggle.get()) t->Hide();
}

void TapestryPlectrum::SelfHide() {
    HideThenDeactivate(tMainShow.get(), gameObject());
}

void TapestryPlectrum::LateUpdate() {
    platform::Transform* face = faceCamera.get();
    platform::Camera* cam = platform::Camera::main();
    // Takes over the camera's rotation instead of aiming at its position, so all faces lie
    // parallel to the screen.
    if (face && cam) face->SetRotation(cam->transform()->rotation());
    if (cam) KeepPanelNumberOnScreen(cam);
}

void TapestryPlectrum::KeepPanelNumberOnScreen(platform::Camera* cam) {
    KToggle* toggle = panelNumberToggle.get();
    platform::RichTextLabel* label = panelNumberText.get();
    if (!toggle || !label) return;
    platform::Transform* number = toggle->transform();
    // Remembered once, before the first shift; read later, an already shifted position would pass
    // for home and the tag would drift.
    if (!numberHomeKnown_) {
        numberHome_ = number->localPosition();
        numberHomeKnown_ = true;
    }
    // Each frame measures from home, so shifts don't add up, and every early return below leaves
    // the tag unshifted.
    number->SetLocalPosition(numberHome_);
    auto* rect = dynamic_cast<platform::RectTransform*>(label->transform());
    if (!rect || toggle->progress <= 0) return;
    float left = std::numeric_limits<float>::infinity(), right = -left;
    for (const platform::Vector3& corner : rect->GetWorldCorners()) {
        platform::Vector3 p = cam->WorldToScreenPoint(corner);
        if (!(p.z > 0)) return;  // behind the camera: nothing to keep in view
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    const platform::Rect screen = cam->pixelRect();
    const float margin = 8;
    // With 8 pixels kept free on both sides, a screen 400 wide takes a tag of up to 384.
    if (right - left > screen.width - 2 * margin) return;  // wider than the screen: leave it centred
    float shift = 0;
    // On a screen from 0 to 400, a tag from -12 to 68 moves by 8 + 12 = 20, and one from 330 to
    // 410 by 392 - 410 = -18.
    if (left < screen.xMin() + margin) shift = screen.xMin() + margin - left;
    else if (right > screen.xMax() - margin) shift = screen.xMax() - margin - right;
    // Only a tag whose pin is on the screen, and never further than to leave it over its pin.
    const float pinX = cam->WorldToScreenPoint(number->position()).x;
    if (shift == 0 || pinX < screen.xMin() || pinX > screen.xMax()) return;
    // At most half the tag's width: a tag from -40 to 40 would need 48 but moves 40, and so ends
    // at 0 to 80.
    shift = std::clamp(shift, -(right - left) / 2, (right - left) / 2);
    // Screen pixels per unit along the number's own x axis, which faces the camera.
    platform::Transform* parent = number->parent();
    if (!parent) return;
    // Both points go through the parent because the local position is set in its frame. If one
    // unit covers 50 pixels, a shift of 20 becomes 0.4 units.
    const float perUnit = cam->WorldToScreenPoint(parent->TransformPoint(numberHome_ + platform::Vector3(1, 0, 0))).x -
                          cam->WorldToScreenPoint(parent->TransformPoint(numberHome_)).x;
    // Guards the division below when the axis has almost no width on the screen.
    if (std::fabs(perUnit) < 1e-4f) return;
    number->SetLocalPosition(numberHome_ + platform::Vector3(shift / perUnit, 0, 0));
}

void TapestryPlectrum::SetVisited(bool visited) {
    if (auto* mark = visitedMark.get()) mark->SetActive(visited);
}

}  // namespace app
