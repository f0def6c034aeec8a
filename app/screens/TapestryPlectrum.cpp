#include "app/screens/TapestryPlectrum.h"

#include <string>

#include "app/screens/Hiding.h"
#include "app/state/Pref.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ui/Text.h"
#include "platform/world/Camera.h"
#include "platform/world/SpriteRenderer.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Sprite.h"

namespace app {

void TapestryPlectrum::SetData(int id, int kGraphIndex, int trailID, AVType _AVType, platform::Color colour,
                               platform::Color darkColour, float delay, Action onClicked_) {
    if (auto* t = plectrumText.get()) t->SetText(std::to_string(trailID));
    std::optional<platform::Vector3> at;
    if (Pref* pref = Pref::I()) at = pref->getPlectrumPos(kGraphIndex, _AVType);
    if (at) transform()->SetLocalPosition(*at);
    if (auto* t = panelNumberText.get()) t->SetText("PANEL " + std::to_string(id));
    if (auto* s = plectrumImage.get()) s->SetColor(colour);
    if (auto* s = plectrumCircle.get()) s->SetColor(darkColour);
    if (KToggle* button = colourButton.get()) {
        for (auto& m : button->modules) {
            auto* change = dynamic_cast<TMB_SP_ColorChange*>(m.get());
            if (!change) continue;
            change->colorChangeOff = colour;
            if (_AVType == AVType::AV9) change->colorChangeOn = AV9ColourOn;
            else if (_AVType == AVType::AV10) change->colorChangeOn = AV10ColourOn;
            else if (_AVType == AVType::AV11) change->colorChangeOn = AV11ColourOn;
            break;
        }
    }
    onClicked = std::move(onClicked_);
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
    if (face && cam) face->SetRotation(cam->transform()->rotation());
}

}  // namespace app
