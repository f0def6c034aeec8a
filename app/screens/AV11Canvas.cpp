/*
 * Runs the two views of the kids' page, the splash for one panel and the collectables where
 * stickers are placed. The list is filled from the trail and the saved progress; a tap on a
 * collected item takes a sticker from the registry and slides the side panel away before the
 * sticker appears. The sticker then calls back to show or hide the bin and the delete circle.
 * One-time prompts are steered by flags in the saved app data, which Awake reads to set the
 * starting state. Callbacks hold a Ref to the page and test it, as they may run after it has gone.
 */
#include "app/screens/AV11Canvas.h"

#include "app/scenes/GuideScenes.h"
#include "app/screens/CollectableMenuItem.h"
#include "app/screens/CollectableSticker.h"
#include "app/screens/Hiding.h"
#include "app/state/AppData.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/ui/KBUI_LayoutBase.h"

namespace app {

using platform::Debug;
using platform::GameObject;
using platform::Ref;

namespace {

void SetActive(const Ref<KToggle>& t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}

}  // namespace

void AV11Canvas::Awake() {
    touchBase = platform::FindObjectOfType<Kest::KTouchManagerBase>();
    pref = Pref::I();
    const AppData& d = AppData::Data();
    // Only switches the prompt off; OnPanelShow activates it when it is due.
    if (d.AV11HTUPrompted) SetActive(HTUPrompt, false);
    // Until the first sticker has been placed, the touch blocker, the drag prompt and the hand's
    // parent stay active, ready for the lesson started in OnCollectableClicked.
    const bool movePending = !d.AV11StickerMovePrompt;
    if (touchDisableImage) touchDisableImage->SetActive(movePending);
    SetActive(dragPinchPromptToggle, movePending);
    if (HandRotateFadeToggle)
        if (platform::Transform* parent = HandRotateFadeToggle->transform()->parent())
            parent->gameObject()->SetActive(movePending);
    SetActive(binPropmt, !d.AV11BinPrompted);
}

// Fetches the registry on demand, because the list can be filled before Awake has set the field.
Pref* AV11Canvas::Registry() {
    if (!pref) pref = Pref::I();
    return pref.get();
}

void AV11Canvas::Setdata(std::shared_ptr<KidsTrailData> d) {
    if (!d) {
        Debug::LogWarning("AV11Canvas: no panel to show", this);
        return;
    }
    data = std::move(d);
    // The panel's number as its card and sticker show it, and the sticker's name under it.
    if (tapestryTrailID) tapestryTrailID->SetText(Pref::IDToString(data->id));
    if (tapestryID) tapestryID->SetText(data->title);
    if (clueText) clueText->SetText(Tr("kids.clue", {data->summary}));
    if (panelImage) panelImage->SetSprite(Pref::GetTapestryCardSprite(data->mainImage));
}

void AV11Canvas::FillCollectableList(const AV11Data& trail) {
    Pref* p = Registry();
    if (!p) return;
    // Items come from a shared pool, so those of an earlier fill are put away before new ones are
    // taken.
    p->DisableAllCollectableMenu();
    AppData& progress = AppData::Data();
    // Looking up a panel can add an entry, so the count tells whether a save is needed. With 3
    // entries and 5 panels of which 2 are new, it grows to 5 and is saved; a second fill leaves it
    // at 5 and writes nothing.
    const size_t entriesBefore = progress.av11Unlockables.data.size();
    Ref<AV11Canvas> self(this);
    for (const auto& panel : trail.tapestryData.data) {
        if (!panel) continue;
        const bool collected = progress.av11Unlockables.GetOrAddUnlockable(panel->id, panel->title).isUnlocked;
        auto* item = p->GetCollectableMenuItem<CollectableMenuItem>();
        if (!item) continue;
        if (auto* parent = p->collectableMenuParent.get()) item->transform()->SetParent(parent, false);
        item->gameObject()->SetActive(true);
        if (collected) {
            // One collected panel is enough for OnPanelShow to skip the empty-list message.
            collectablesEmpty = false;
            item->SetData(panel->collectableImage, panel->id, true, [self, panel] {
                if (!self) return;
                self->OnCollectableClicked(panel);
                self->HidePrompts();
            });
            item->ShowCollectableColour();
            // A pooled item may have served an uncollected panel before.
            item->EnableClick(true);
        } else {
            item->SetData(panel->collectableImage, panel->id, false, [self] {
                if (self) self->HidePrompts();
            });
            // The opposite of the branch above must be set in full, since this item may have
            // served a collected panel before.
            item->HideCollectableColour();
            item->EnableClick(false);
        }
    }
    if (progress.av11Unlockables.data.size() != entriesBefore) AppData::SaveData();
    if (auto* r = resizer.get()) r->InitAtEndOfSecondFrame();
}

// Takes a sticker, wires it to this page and shows it once the side panel is out of the way. Does
// nothing if the registry, the panel or a free sticker is lacking.
void AV11Canvas::OnCollectableClicked(const std::shared_ptr<KidsTrailData>& panel) {
    Pref* p = Registry();
    if (!p || !panel) return;
    auto* sticker = p->GetSticker<CollectableSticker>();
    if (!sticker) return;
    if (auto* parent = p->stickerParent.get()) sticker->transform()->SetParent(parent, false);
    sticker->gameObject()->SetActive(true);
    Ref<AV11Canvas> self(this);
    // The callbacks go in pairs, show then hide, first for the delete circle and then for the bin.
    // Swapping two would still compile, as all four have the same shape.
    sticker->SetData(
        panel->collectableImage, colliderTrigger.get(),
        [self] {
            if (self) self->ShowDeleteCircle();
        },
        [self] {
            if (self) self->HideDeleteCircle();
        },
        [self] {
            if (self) self->ShowBin();
        },
        [self] {
            if (self) self->HideBin();
        });

    // The sticker may be gone by the time the side panel has closed, so it is held by a Ref and
    // tested again.
    Ref<CollectableSticker> placed(sticker);
    auto afterPanel = [self, placed] {
        if (!self) return;
        if (placed) placed->ShowSticker();
        AppData& d = AppData::Data();
        // The lesson for the first sticker is a chain: the drag prompt and the hand fade in, the
        // hand loops HandLoops times, then the hand and the prompt are hidden and the touch
        // blocker is lifted.
        if (!d.AV11StickerMovePrompt) {
            if (self->dragPinchPromptToggle) self->dragPinchPromptToggle->Show();
            if (auto* hand = self->HandRotateFadeToggle.get()) {
                hand->Show([self] {
                    if (!self || !self->HandRotateLoopToggle) return;
                    self->HandRotateLoopToggle->StartLoop(HandLoops, nullptr, nullptr, [self] {
                        if (!self) return;
                        if (auto* fade = self->HandRotateFadeToggle.get()) {
                            // The hand's parent is what Awake activated, so it is the parent that
                            // gets deactivated after the fade.
                            platform::Transform* parent = fade->transform()->parent();
                            if (parent)
                                HideThenDeactivate(fade, parent->gameObject());
                            else
                                fade->Hide();
                        }
                        if (self->touchDisableImage) self->touchDisableImage->SetActive(false);
                        HideThenDeactivate(self->dragPinchPromptToggle.get());
                    });
                });
            }
            // Set when the lesson starts, not when it ends, so leaving halfway still counts as
            // having seen it.
            d.AV11StickerMovePrompt = true;
            AppData::SaveData();
        }
    };
    // Without a side panel there is nothing to wait for, and the sticker is shown at once.
    if (sidePanelToggle)
        sidePanelToggle->Hide(afterPanel);
    else
        afterPanel();
    Debug::Log("Collectable Clicked " + panel->title, this);
}

// Lets callers that hold the base page open the splash with no callback.
void AV11Canvas::ShowSplash() { ShowSplash(nullptr); }

void AV11Canvas::ShowSplash(Action callback) {
    Debug::Log("Show AV11 Splash Page", this);
    gameObject()->SetActive(true);
    if (!splashCanvasToggle) return;
    // HideSplash deactivates the toggle's object, so it has to be made active again before it can
    // animate.
    splashCanvasToggle->gameObject()->SetActive(true);
    if (callback)
        splashCanvasToggle->Show(std::move(callback));
    else
        splashCanvasToggle->Show();
}

void AV11Canvas::QuickShowSplash() {
    gameObject()->SetActive(true);
    if (!splashCanvasToggle) return;
    splashCanvasToggle->gameObject()->SetActive(true);
    splashCanvasToggle->QuickShow();
}

void AV11Canvas::HideSplash() {
    usage::PanelClosed();
    HideThenDeactivate(splashCanvasToggle.get());
}

void AV11Canvas::ShowCollectable() {
    Debug::Log("Show AV11 Page", this);
    gameObject()->SetActive(true);
    if (!backgroundToggle) return;
    Ref<KToggle> side = sidePanelToggle;
    // The side panel follows when the background has finished showing, after a further
    // SidePanelDelay. The callback copies the Ref and does not need the page.
    backgroundToggle->Show([side] {
        if (side) side->Show(SidePanelDelay);
    });
}

void AV11Canvas::QuickShowCollectable() {
    gameObject()->SetActive(true);
    if (backgroundToggle) backgroundToggle->QuickShow();
    // The background appears at once here, so the side panel gets the longer delay of 0.5 s
    // instead of 0.25 s.
    if (sidePanelToggle) sidePanelToggle->Show(QuickSidePanelDelay);
}

void AV11Canvas::HideCollectable() {
    if (sidePanelToggle) sidePanelToggle->Hide();
    if (backgroundToggle) backgroundToggle->Hide();
}

void AV11Canvas::OnPanelShow() {
    // Stays on until OnHide turns it off; OnPanelHide does not touch it.
    if (touchBase) touchBase->checkUI = true;
    // Returns before the prompt's flag is set, so a visitor with no collectables still gets the
    // prompt on a later visit.
    if (collectablesEmpty) {
        if (emptyListToggle) emptyListToggle->Show();
        Debug::Log("Empty collectable list!", this);
        return;
    }
    AppData& d = AppData::Data();
    if (d.AV11HTUPrompted) return;
    if (auto* prompt = HTUPrompt.get()) {
        prompt->gameObject()->SetActive(true);
        Ref<KToggle> ref(prompt);
        // The hide is started when the prompt has finished showing, and is given HTUPromptTime, 5
        // seconds, as its delay.
        prompt->Show([ref] { HideThenDeactivate(ref.get(), nullptr, HTUPromptTime); });
    }
    d.AV11HTUPrompted = true;
    AppData::SaveData();
}

void AV11Canvas::OnPanelHide() {
    if (emptyListToggle) emptyListToggle->Hide();
}

void AV11Canvas::OnHide() {
    if (touchBase) touchBase->checkUI = false;
}

void AV11Canvas::HidePrompts() { HideThenDeactivate(HTUPrompt.get()); }

void AV11Canvas::GoToARScene() {
    // The page to return to and the chosen panel are both stored before the scene changes, while
    // this page still holds its data.
    AppData::Data().retutnFromPage = AVType::AV11;
    AppData::SaveData();
    Debug::Log("Changing Scene", this);
    SetSelectedARTapestry(data);
    SceneChanger::LoadScene(GuideScene::StickerCamera);
}

void AV11Canvas::SetSelectedARTapestry(std::shared_ptr<KidsTrailData> d) {
    AppData::Data().selectedAV11Panel = std::move(d);
    AppData::SaveData();
}

// The bin opens on each call, but its prompt opens only the first time, and the flag is saved
// right away.
void AV11Canvas::ShowBin() {
    if (binToggle) binToggle->Show();
    AppData& d = AppData::Data();
    if (d.AV11BinPrompted) return;
    if (binPropmt) binPropmt->Show();
    d.AV11BinPrompted = true;
    AppData::SaveData();
}

void AV11Canvas::HideBin() {
    if (binToggle) binToggle->Hide();
    // On most calls the prompt was never opened, so it is hidden only when it is open.
    if (binPropmt && binPropmt->isOpen) HideThenDeactivate(binPropmt.get());
}

void AV11Canvas::ShowDeleteCircle() {
    if (deleteHoverToggle) deleteHoverToggle->Show();
}

void AV11Canvas::HideDeleteCircle() {
    if (deleteHoverToggle) deleteHoverToggle->Hide();
}

}  // namespace app
