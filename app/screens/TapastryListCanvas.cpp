/*
 * Builds the trail list and opens its pages. Awake reads the three trails and prepares progress;
 * Start then picks a trail and calls FillData, which puts the old cards and pins away and refills
 * them through the FillTrail template. A panel's card and pin share one click handler, which sets
 * up and shows the trail's page, notes the panel as last opened and saves. The shared state is
 * currentlySelectedTrail: 0, 1 and 2 are the trails, and -1 stands for none filled yet.
 */
#include "app/screens/TapastryListCanvas.h"

#include "app/scenes/GuideScenes.h"
#include "app/screens/Hiding.h"
#include "app/screens/SideMenuCanvas.h"
#include "app/screens/TapastryListCard.h"
#include "app/screens/TapestryPlectrum.h"
#include "app/screens/TrailPages.h"
#include "app/screens/TutorialController.h"
#include "app/state/AppData.h"
#include "app/state/ContentLimits.h"
#include "app/state/Data_Controller.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

namespace {

constexpr float kCarouselSnapDelay = 0.1f;
constexpr float kArrowsPromptDelay = 2.0f;
constexpr float kReturnPageDelay = 0.2f;

std::string TextOf(const std::shared_ptr<platform::TextAsset>& asset) { return asset ? asset->text() : std::string(); }

}  // namespace

void TapastryListCanvas::Awake() {
    TutorialController* tutorial = tutorialController.get();
    if (tutorial && AppData::Data().ArrowsPrompted) {
        if (auto* t = tutorial->backgroundToggle.get()) t->QuickHide();
        if (auto* t = tutorial->arrowContainerToggle.get()) t->QuickHide();
        if (auto* t = tutorial->arrowCoverFadeToggle.get()) t->gameObject()->SetActive(false);
        // The prompt brought the arrows in once; they stay for every later visit.
        if (auto* t = tutorial->leftArrow.get()) t->QuickShow();
        if (auto* t = tutorial->rightArrow.get()) t->QuickShow();
    }

    tapestryPlectrumList.clear();
    // Needed before Start runs, because FillData returns and takes its cards and pins through
    // pref, and FillTrail makes nothing without it.
    pref = Pref::I();
    if (auto* s = scroll.get()) s->SetVerticalNormalizedPosition(1);

    const ContentLimits limits = ContentLimits::Load();
    _AV9Data = ReadTrail<AV9Data>(TextOf(_AV9Json), "AV9", limits);
    _AV10Data = ReadTrail<AV10Data>(TextOf(_AV10Json), "AV10", limits);
    _AV11Data = ReadTrail<AV11Data>(TextOf(_AV11Json), "AV11", limits);

    // Progress entries are prepared before any card is filled, since FillTrail looks panels up in
    // them to decide whether they are marked.
    if (!Data_Controller::InitialiseFirstRun(_AV9Data, _AV10Data, _AV11Data))
        Data_Controller::AddEntriesForNewPanels(_AV9Data, _AV10Data, _AV11Data);

    if (auto* kids = _AV11Canvas.get()) kids->FillCollectableList(_AV11Data);
}

void TapastryListCanvas::Start() {
    const LastOpenedPanel& last = AppData::Data().lastOpened;
    // The saved trail is used only if it is 0, 1 or 2, the indexes that FillData can fill. Any
    // other value leaves the trail already selected.
    const bool resume = resumeOnStart && static_cast<int>(last.trail) >= 0 && static_cast<int>(last.trail) <= 2;
    // Used once: a later start does not resume again unless the flag is set anew.
    resumeOnStart = false;
    if (resume) currentlySelectedTrail = static_cast<int32_t>(last.trail);
    const int taken = currentlySelectedTrail;
    // FillData returns early when asked for the trail already selected, so the field is reset to
    // force the first fill. With taken at 1, FillData(1) compares 1 with -1 and goes on.
    currentlySelectedTrail = -1;
    FillData(taken);

    KCouroutine::Start_WaitDo(
        kCarouselSnapDelay,
        [this] {
            // The field is read when the delay ends, so a trail chosen in the meantime is the one
            // snapped to.
            if (auto* c = carousel.get()) c->SnapToNoCallback(currentlySelectedTrail);
        },
        this);

    AppData& data = AppData::Data();
    TutorialController* tutorial = tutorialController.get();
    if (!data.ArrowsPrompted) {
        if (tutorial) {
            if (auto* t = tutorial->backgroundToggle.get()) t->QuickShow();
            // The controller is checked again at both later stages, when the delay ends and when
            // the prompt finishes, as it may be gone by either.
            platform::Ref<TutorialController> tc(tutorial);
            KCouroutine::Start_WaitDo(
                kArrowsPromptDelay,
                [tc] {
                    if (TutorialController* t = tc.get())
                        t->ShowArrowPrompt([tc] {
                            if (TutorialController* t2 = tc.get())
                                if (auto* bg = t2->backgroundToggle.get()) bg->QuickHide();
                        });
                },
                this);
        }
        // Set only after FillData has run above. The trail tutorials require ArrowsPrompted, so on
        // the very first start they hold back and leave the screen to the arrow prompt. It is
        // saved when the prompt is scheduled, without waiting for it to play.
        data.ArrowsPrompted = true;
        AppData::SaveData();
    }

    if (tutorial)
        if (platform::GameObject* pinch = tutorial->pinchZoomObject.get()) pinch->SetActive(!data.PinchZoomPrompted);

    if (resume) {
        KCouroutine::Start_WaitDo(
            kReturnPageDelay,
            [this] { Resume(); },
            this);
    }

    // Reopens the page named by retutnFromPage. The AV9 and AV11 pages get their saved selection
    // at once but appear only after the delay; the collectables need no selection here. A value
    // without a case, such as AV10, opens nothing.
    switch (data.retutnFromPage) {
        case AVType::AV9:
            if (AudioTrailPage* page = _AV9Canvas.get()) {
                page->setData(data.selectedAV9Audio);
                platform::Ref<AudioTrailPage> ref(page);
                KCouroutine::Start_WaitDo(
                    kReturnPageDelay,
                    [ref] {
                        if (auto* p = ref.get()) p->QuickShow();
                    },
                    this);
            }
            break;
        case AVType::AV11:
            if (KidsTrailPage* page = _AV11Canvas.get()) {
                page->Setdata(data.selectedAV11Panel);
                platform::Ref<KidsTrailPage> ref(page);
                KCouroutine::Start_WaitDo(
                    kReturnPageDelay,
                    [ref] {
                        if (auto* p = ref.get()) p->QuickShowSplash();
                    },
                    this);
            }
            break;
        case AVType::Collectable:
            if (KidsTrailPage* page = _AV11Canvas.get()) {
                platform::Ref<KidsTrailPage> ref(page);
                KCouroutine::Start_WaitDo(
                    kReturnPageDelay,
                    [ref] {
                        if (auto* p = ref.get()) p->QuickShowCollectable();
                    },
                    this);
            }
            break;
        default:
            break;
    }
}

void TapastryListCanvas::FillData(int _AVIndex) {
    // The remainder brings an index past the last trail back into range: 3 gives 0 and 5 gives 2.
    // A negative index keeps its sign, so -1 stays -1 and reaches the default case, unless -1 is
    // also the current selection.
    const int index = _AVIndex % 3;
    if (index == currentlySelectedTrail) return;
    // The previous trail's cards and pins are put away before the fill takes new ones, or both
    // trails would be on view together.
    if (Pref* p = pref.get()) {
        p->DisableAllTapestryCards();
        p->DisableAllPlectrums();
    }
    currentlySelectedTrail = index;
    if (index >= 0 && index <= 2) usage::TrailChosen(static_cast<AVType>(index));
    if (auto* c = contentPos.get()) c->SetAnchoredPosition({0, 0});

    // These will point into the trail data members, which outlive the call. The default case
    // returns before either is dereferenced, so they are never read while null.
    const std::string* name = nullptr;
    const std::string* summary = nullptr;
    switch (index) {
        case 2: {
            KToggle* tab = AV11SideTab.get();
            if (tab) tab->gameObject()->SetActive(true);
            KToggle* fade = AV11SideTabFade.get();
            // The fade follows the view, as in toggleListView: hidden for the list, shown for the
            // map. In list view the tab itself is shown only after that fade has finished hiding.
            if (ListViewSelected()) {
                platform::Ref<KToggle> tabRef(tab);
                if (fade)
                    fade->Hide([tabRef] {
                        if (KToggle* t = tabRef.get()) t->Show();
                    });
            } else {
                if (fade) fade->Show();
                if (tab) tab->Show();
            }
            FillAv11Data();
            name = &_AV11Data.trailName;
            summary = &_AV11Data.trailSummary;
            break;
        }
        case 1:
            // With no target given, the tab's own object is switched off after hiding, which is
            // why case 2 activates it before use.
            HideThenDeactivate(AV11SideTab.get());
            FillAv10Data();
            name = &_AV10Data.trailName;
            summary = &_AV10Data.trailSummary;
            break;
        case 0:
            HideThenDeactivate(AV11SideTab.get());
            FillAv9Data();
            name = &_AV9Data.trailName;
            summary = &_AV9Data.trailSummary;
            break;
        default:
            LayoutAtEndOfFrame();
            return;
    }
    if (auto* t = carouselText.get()) t->SetText(*name);
    if (auto* t = ListTextTitle.get()) t->SetText(*name);
    if (auto* t = ListText.get()) t->SetText(*summary);
    LayoutAtEndOfFrame();
}

namespace {

// One card and one pin per panel, in content order, each appearing `step` later than the one before.
// A panel's card and pin say whether it has been visited (or its sticker collected).
template <class Panel, class FillCard, class Open>
void FillTrail(Pref* pref, const std::vector<std::shared_ptr<Panel>>& panels, AVType type, platform::Color colour,
               platform::Color dark, float step, bool numbersShown, std::vector<platform::Ref<TapestryPlectrum>>& pins,
               FillCard fillCard, Open open) {
    const AppData& progress = AppData::Data();
    // AV9 and AV11 progress is kept as unlockables looked up by id, and a panel without an entry
    // counts as not visited. AV10 has its own check.
    auto visited = [&](int32_t id) {
        switch (type) {
            case AVType::AV9: {
                const KUnlockable* u = progress.av9Unlockables.GetUnlockable(id);
                return u && u->isUnlocked;
            }
            case AVType::AV10: return progress.AV10Opened(id);
            case AVType::AV11: {
                const KUnlockable* u = progress.av11Unlockables.GetUnlockable(id);
                return u && u->isUnlocked;
            }
            default: return false;
        }
    };
    const std::string markText = Tr(type == AVType::AV11 ? "card.collected" : "card.visited");
    pins.clear();
    if (!pref) return;
    // Counting starts at 2, so with a step of 0.1 the first panel appears after 0.2 and the second
    // after 0.3. Null panels are skipped before the counter moves and leave no gap in the rhythm.
    int n = 2;
    for (const auto& panel : panels) {
        if (!panel) continue;
        const float delay = step * float(n++);
        // The click callback keeps its own shared pointer, so the record stays alive for as long
        // as a card or pin holds the callback.
        std::shared_ptr<Panel> record = panel;
        auto onClicked = [open, record] { open(record); };
        if (auto* card = pref->GetTapestryListCard<TapastryListCard>()) {
            if (auto* parent = pref->listCardParent.get()) card->gameObject()->SetParent(parent->gameObject(), false);
            card->gameObject()->SetActive(true);
            fillCard(card, *panel, colour, delay, onClicked);
            // Called for unvisited panels too, because a reused card may still carry the mark of
            // its previous panel.
            card->SetVisited(visited(panel->id), markText);
        }
        if (auto* pin = pref->GetTapestryPlectrum<TapestryPlectrum>()) {
            if (auto* parent = pref->tapestryPlectrumParent.get()) pin->gameObject()->SetParent(parent->gameObject(), false);
            pin->SetData(panel->id, panel->kGraphIndex, type, colour, dark, delay, onClicked);
            // Without a node the pin stays off and back in the pool, where the next
            // panel takes it: listed too, it would stand for two panels.
            if (!pin->gameObject()->activeSelf()) continue;
            // A reused pin still carries its number from the trail before.
            if (KToggle* number = pin->panelNumberToggle.get()) numbersShown ? number->QuickShow() : number->QuickHide();
            pin->SetVisited(visited(panel->id));
            // MarkVisited and ShowPanelNumbers reach the pins only through this list, so a pin
            // left out would miss later changes.
            pins.emplace_back(pin);
        }
    }
}

}  // namespace

void TapastryListCanvas::FillAv9Data() {
    FillTrail(
        pref.get(), _AV9Data.tapestryData.data, AVType::AV9, AV9Colour, AV9ColourDark, plectrumShowDelay,
        panelNumbersShown_, tapestryPlectrumList,
        [](TapastryListCard* card, const AudioDataAV9& p, platform::Color c, float d, std::function<void()> click) {
            card->SetDataAV9(p.title, p.id, p.mainImage, c, d, std::move(click));
        },
        [self = platform::Ref<TapastryListCanvas>(this)](const std::shared_ptr<AudioDataAV9>& p) {
            // The canvas is held through a Ref, so a click that arrives after it has gone does
            // nothing.
            if (TapastryListCanvas* me = self.get()) me->AV9CardClicked(p);
        });
    const AppData& data = AppData::Data();
    // The tutorial is offered on each fill of this trail until AV9TutotialViewed is set, but not
    // before the arrow prompt has had its turn.
    if (!data.AV9TutotialViewed && data.ArrowsPrompted)
        if (TutorialController* t = tutorialController.get()) {
            if (auto* bg = t->backgroundToggle.get()) bg->QuickShow();
            t->ShowAV9Tutuorial();
        }
}

void TapastryListCanvas::FillAv10Data() {
    FillTrail(
        pref.get(), _AV10Data.tapestryData.data, AVType::AV10, AV10Colour, AV10ColourDark, plectrumShowDelay,
        panelNumbersShown_, tapestryPlectrumList,
        [](TapastryListCard* card, const AudioData& p, platform::Color c, float d, std::function<void()> click) {
            card->SetData(p.title, p.id, p.mainImage, c, d, std::move(click));
        },
        [self = platform::Ref<TapastryListCanvas>(this)](const std::shared_ptr<AudioData>& p) {
            if (TapastryListCanvas* me = self.get()) me->AV10CardClicked(p);
        });
    const AppData& data = AppData::Data();
    if (!data.AV10TutotialViewed && data.ArrowsPrompted)
        if (TutorialController* t = tutorialController.get()) t->ShowAV10Tutuorial();
}

void TapastryListCanvas::FillAv11Data() {
    FillTrail(
        pref.get(), _AV11Data.tapestryData.data, AVType::AV11, AV11Colour, AV11ColourDark, plectrumShowDelay,
        panelNumbersShown_, tapestryPlectrumList,
        [](TapastryListCard* card, const KidsTrailData& p, platform::Color c, float d, std::function<void()> click) {
            card->SetData(p.title, p.id, p.mainImage, c, d, std::move(click));
        },
        [self = platform::Ref<TapastryListCanvas>(this)](const std::shared_ptr<KidsTrailData>& p) {
            if (TapastryListCanvas* me = self.get()) me->AV11CardClicked(p);
        });
    // Filled again on entering the trail, since stickers may have been collected after Awake
    // filled the list.
    if (auto* kids = _AV11Canvas.get()) kids->FillCollectableList(_AV11Data);
    const AppData& data = AppData::Data();
    if (!data.AV11TutotialViewed && data.ArrowsPrompted)
        if (TutorialController* t = tutorialController.get()) t->ShowAV11Tutuorial();
}

// Updates the marks in place, without refilling the trail and replaying its entrance. Pins come
// from the list, while cards are searched for because no list of them is kept here. Only ids are
// compared, not trails, so this relies on the cards and pins in use belonging to the selected
// trail.
void TapastryListCanvas::MarkVisited(int32_t id) {
    const std::string text = Tr(currentlySelectedTrail == 2 ? "card.collected" : "card.visited");
    for (auto& pin : tapestryPlectrumList)
        if (pin && pin->panelId == id) pin->SetVisited(true);
    for (TapastryListCard* card : platform::FindObjectsOfType<TapastryListCard>())
        if (card->panelId == id) card->SetVisited(true, text);
}

// Finds the saved id among the trail's current panels and passes it to the normal click handler,
// so resuming is recorded like any other opening. An id that is no longer in the content gives a
// null pointer, and nothing opens.
void TapastryListCanvas::Resume() {
    const LastOpenedPanel last = AppData::Data().lastOpened;
    auto find = [&](const auto& panels) {
        for (const auto& p : panels)
            if (p && p->id == last.id) return p;
        // An empty pointer of the list's element type. decltype does not evaluate front(), so this
        // also works for an empty list.
        return std::decay_t<decltype(panels.front())>{};
    };
    switch (last.trail) {
        case AVType::AV9:
            if (auto p = find(_AV9Data.tapestryData.data)) AV9CardClicked(p);
            break;
        case AVType::AV10:
            if (auto p = find(_AV10Data.tapestryData.data)) AV10CardClicked(p);
            break;
        case AVType::AV11:
            if (auto p = find(_AV11Data.tapestryData.data)) AV11CardClicked(p);
            break;
        default: break;
    }
}

void TapastryListCanvas::AV9CardClicked(const std::shared_ptr<AudioDataAV9>& data) {
    if (!data) return;
    usage::PanelOpened(AVType::AV9, data->id);
    if (AudioTrailPage* page = _AV9Canvas.get()) {
        page->setData(data);
        page->Show();
    }
    // Both progress changes come before the single save, so they are written together. They are
    // made even when no page is attached.
    AppData::Data().VisitAV9Panel(data->id, data->title);
    AppData::Data().NoteOpened(AVType::AV9, data->id);
    AppData::SaveData();
    // The card and pin were marked when the trail was filled, before this visit, so they are
    // brought up to date here.
    MarkVisited(data->id);
}

void TapastryListCanvas::AV10CardClicked(const std::shared_ptr<AudioData>& data) {
    if (!data) return;
    usage::PanelOpened(AVType::AV10, data->id);
    if (PanelTrailPage* page = _AV10Canvas.get()) {
        page->setData(data);
        page->Show();
    }
    AppData::Data().NoteOpened(AVType::AV10, data->id);
    AppData::SaveData();
    MarkVisited(data->id);
}

// Unlike the other two handlers, this one does not call MarkVisited: a panel here counts as
// collected once its unlockable is unlocked, not when its page is opened.
void TapastryListCanvas::AV11CardClicked(const std::shared_ptr<KidsTrailData>& data) {
    if (!data) return;
    usage::PanelOpened(AVType::AV11, data->id);
    if (KidsTrailPage* page = _AV11Canvas.get()) {
        page->Setdata(data);
        page->FillCollectableList(_AV11Data);
        page->ShowSplash();
    }
    AppData::Data().NoteOpened(AVType::AV11, data->id);
    AppData::SaveData();
}

// True selects the list view: the side panel is shown while the AV11 tab's fade is hidden. False
// does the reverse for the map.
void TapastryListCanvas::toggleListView(bool toggle) {
    if (SideMenuCanvas* menu = sideMenu.get()) menu->ChangeMenuColour(toggle);
    if (KToggle* panel = moveSidePanel.get()) {
        if (toggle)
            panel->Show();
        else
            panel->Hide();
    }
    if (KToggle* fade = AV11SideTabFade.get()) {
        if (toggle)
            fade->Hide();
        else
            fade->Show();
    }
}

void TapastryListCanvas::ShowPanelNumbers(bool show) {
    // Remembered as well as applied, because FillTrail reads it to set the numbers on the pins of
    // the next trail.
    panelNumbersShown_ = show;
    for (auto& ref : tapestryPlectrumList)
        if (TapestryPlectrum* pin = ref.get()) {
            if (show)
                pin->ShowPanelNumber();
            else
                pin->HidePanelNumber();
        }
}

void TapastryListCanvas::ClearAppData() {
    if (auto* c = carousel.get()) c->GoTo(0);
    // Progress is cleared before the scene change, so the splash scene starts from the cleared
    // state.
    Data_Controller::ClearData();
    SceneChanger::LoadScene(GuideScene::Splash);
}

void TapastryListCanvas::OnClose() {
    if (Pref* p = pref.get()) p->DisableAllTapestryCards();
}

void TapastryListCanvas::LayoutAtEndOfFrame() {
    if (auto* l = layout.get()) l->InitAtEndOfFrame();
}

// Without a radio button the map view is assumed.
bool TapastryListCanvas::ListViewSelected() const {
    const Kest::KUI_RadioButton* r = radioButton.get();
    return r && r->IsSelected();
}

}  // namespace app
