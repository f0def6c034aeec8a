/*
 * Sequences the toggles behind the corner menu and its pages, using completion callbacks where one
 * part must wait for another. The callbacks hold a Ref to the canvas and check it, since the
 * canvas may be gone by the time a transition ends. Starting again is split into steps:
 * AskStartAgain opens the prompt, ConfirmStartAgain clears progress through the list canvas, and
 * CancelStartAgain only hides the prompt.
 */
#include "app/screens/SideMenuCanvas.h"

#include "app/scenes/GuideScenes.h"
#include "app/screens/Hiding.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/Image.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_Image.h"
#include "toolkit/ui/KUI_Prompt.h"

namespace app {

namespace {

void Snap(const platform::Ref<KToggle>& t, bool shown) {
    if (KToggle* k = t.get()) shown ? k->QuickShow() : k->QuickHide();
}
void Show(const platform::Ref<KToggle>& t) {
    if (KToggle* k = t.get()) k->Show();
}
void Hide(const platform::Ref<KToggle>& t) {
    if (KToggle* k = t.get()) k->Hide();
}

}  // namespace

void SideMenuCanvas::Awake() {
    for (auto* t : {&HTUbackgroundMovetoggle, &HTUbackgroundFadeToggle, &HTUcanvasGroupToggle, &backgroundMove,
                    &backgroundFade, &menuMove, &menuFade, &menuCircle})
        Snap(*t, false);
}

void SideMenuCanvas::ToggleMenu() {
    if (cornerMenuOpen)
        MenuClose();
    else
        MenuIconPressed();
}

void SideMenuCanvas::MenuIconPressed() {
    Show(menuCloseSwitchToggle);
    // Snapped rather than animated, so that the background is already in place while it fades in.
    Snap(backgroundMove, true);
    Show(backgroundFade);
    if (KToggle* move = menuMove.get()) {
        platform::Ref<SideMenuCanvas> self(this);
        move->Show([self] {
            if (SideMenuCanvas* me = self.get()) {
                Show(me->menuFade);
                Show(me->menuCircle);
            }
        });
    }
    // Set at once rather than when the transitions end, so a second press of the icon closes a
    // menu that is still opening.
    cornerMenuOpen = true;
}

void SideMenuCanvas::MenuClose() {
    Hide(menuCloseSwitchToggle);
    Hide(backgroundFade);
    Hide(menuCircle);
    if (KToggle* move = menuMove.get()) {
        platform::Ref<SideMenuCanvas> self(this);
        // The background is moved away only after the panel has finished hiding; snapping it
        // earlier could cut its fade short.
        move->Hide([self] {
            if (SideMenuCanvas* me = self.get()) Snap(me->backgroundMove, false);
        });
    }
    cornerMenuOpen = false;
}

void SideMenuCanvas::HTUShow() {
    Snap(HTUbackgroundMovetoggle, true);
    if (KToggle* fade = HTUbackgroundFadeToggle.get()) {
        platform::Ref<SideMenuCanvas> self(this);
        fade->Show([self] {
            if (SideMenuCanvas* me = self.get()) Show(me->HTUcanvasGroupToggle);
        });
    }
    if (TapastryListCanvas* list = listCanvas.get()) Hide(list->AV11SideTabFade);
}

// Undoes HTUShow in reverse order: the content hides, then the background fades, and only then
// does the background snap away and the list's side tab fade back in.
void SideMenuCanvas::HTUHide() {
    KToggle* content = HTUcanvasGroupToggle.get();
    if (!content) return;
    platform::Ref<SideMenuCanvas> self(this);
    content->Hide([self] {
        SideMenuCanvas* me = self.get();
        KToggle* fade = me ? me->HTUbackgroundFadeToggle.get() : nullptr;
        if (!fade) return;
        fade->Hide([self] {
            SideMenuCanvas* me = self.get();
            if (!me) return;
            Snap(me->HTUbackgroundMovetoggle, false);
            if (TapastryListCanvas* list = me->listCanvas.get()) Show(list->AV11SideTabFade);
        });
    });
}

void SideMenuCanvas::ShowInfoPage() { Show(infoPageToggle); }
void SideMenuCanvas::HideInfoPage() { Hide(infoPageToggle); }

void SideMenuCanvas::ChangeMenuColour(bool isList) {
    const platform::Color colour = isList ? listMenuColourOff : mapMenuColourOff;
    if (platform::Image* icon = menuHamburger.get()) icon->SetColor(colour);
    // The first colour-change module also gets the new off colour. Otherwise the toggle's next
    // return to off would bring back the colour of the other view.
    if (KToggle* t = menuColourToggle.get())
        for (auto& m : t->modules)
            if (auto* change = dynamic_cast<TMB_Img_ColorChange*>(m.get())) {
                change->colorChangeOff = colour;
                break;
            }
}

void SideMenuCanvas::GoToFeedbackScene() { SceneChanger::LoadScene(GuideScene::Feedback); }

void SideMenuCanvas::AskStartAgain() {
    Kest::KUI_PromptMedium* prompt = startAgainPrompt.get();
    if (!prompt) {
        // Without its prompt the button must not clear a visitor's progress unasked.
        platform::Debug::LogError("SideMenuCanvas: no start-again prompt; nothing cleared", this);
        return;
    }
    // Activated before Show because CancelStartAgain leaves the prompt's object switched off.
    prompt->gameObject()->SetActive(true);
    prompt->Show(StartAgainTitle(), StartAgainText());
}

void SideMenuCanvas::ConfirmStartAgain() {
    // Nothing is cleared unless the question is open, so a stray call has no effect.
    if (!startAgainAsked()) return;
    if (Kest::KUI_PromptMedium* prompt = startAgainPrompt.get()) prompt->Close();
    // This loads another scene, so the prompt is closed first.
    if (TapastryListCanvas* list = listCanvas.get()) list->ClearAppData();
}

void SideMenuCanvas::CancelStartAgain() {
    if (Kest::KUI_PromptMedium* prompt = startAgainPrompt.get())
        HideThenDeactivate(prompt->tMainShow.get(), prompt->gameObject());
}

bool SideMenuCanvas::startAgainAsked() const {
    const Kest::KUI_PromptMedium* prompt = startAgainPrompt.get();
    return prompt && prompt->isOpen();
}

}  // namespace app
