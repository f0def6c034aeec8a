#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/state/TrailData.h"
#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "toolkit/animation/KSwipe.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/OrbitCamera.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace platform {
class RectTransform;
class RichTextLabel;
class ScrollRect;
class TextAsset;
}  // namespace platform

namespace app {

class AudioTrailPage;
class KidsTrailPage;
class PanelTrailPage;
class Pref;
class SideMenuCanvas;
class TapestryPlectrum;
class TutorialController;

// The home screen of the main scene: a carousel of the three trails, a list
// of cards and a map of pins for the trail chosen, the switch between list
// and map. It owns the parsed trail records, makes the progress record's
// first-run lists, opens a trail page for a card or pin, and reopens the page
// the visitor left for a camera scene.
class TapastryListCanvas : public Kest::KMapScreen {
public:
    std::shared_ptr<platform::TextAsset> _AV9Json;
    std::shared_ptr<platform::TextAsset> _AV10Json;
    std::shared_ptr<platform::TextAsset> _AV11Json;
    AV9Data _AV9Data;
    AV10Data _AV10Data;
    AV11Data _AV11Data;

    platform::Ref<Kest::KBUI_LayoutBase> layout;
    platform::Ref<platform::ScrollRect> scroll;
    platform::Ref<platform::RectTransform> contentPos;
    platform::Ref<KToggle> moveSidePanel;
    platform::Ref<AudioTrailPage> _AV9Canvas;
    platform::Ref<PanelTrailPage> _AV10Canvas;
    platform::Ref<KidsTrailPage> _AV11Canvas;
    platform::Ref<platform::RichTextLabel> carouselText;
    platform::Ref<platform::RichTextLabel> ListTextTitle;
    platform::Ref<platform::RichTextLabel> ListText;
    platform::Color AV9Colour, AV10Colour, AV11Colour;
    platform::Color AV9ColourDark, AV10ColourDark, AV11ColourDark;
    float plectrumShowDelay = 0.05f;
    platform::Ref<Pref> pref;
    platform::Ref<TutorialController> tutorialController;
    std::vector<platform::Ref<TapestryPlectrum>> tapestryPlectrumList;
    platform::Ref<Kest::KUI_RadioButton> radioButton;
    platform::Ref<Kest::KSwipeToggleList> carousel;
    platform::Ref<SideMenuCanvas> sideMenu;
    platform::Ref<KToggle> AV11SideTab;
    platform::Ref<KToggle> AV11SideTabFade;

    // The trail shown now; kept across loads of the main scene within one run.
    static inline int32_t currentlySelectedTrail = 0;
    // Set by the splash page's "Continue where you left off": the next start
    // opens the trail and the page of the panel opened last.
    static inline bool resumeOnStart = false;

    // Shows the trail with this index (taken modulo 3, sign kept); the trail
    // already shown is left as it is.
    void FillData(int _AVIndex);
    void FillAv9Data();
    void FillAv10Data();
    void FillAv11Data();

    void AV9CardClicked(const std::shared_ptr<AudioDataAV9>& data);
    void AV10CardClicked(const std::shared_ptr<AudioData>& data);
    void AV11CardClicked(const std::shared_ptr<KidsTrailData>& data);

    // true: the list view; false: the map.
    void toggleListView(bool toggle);
    // For every pin of the trail shown.
    void ShowPanelNumbers(bool show) override;

    // Back to the first trail, a new progress record, and the splash page.
    void ClearAppData();
    void OnClose();

protected:
    void Awake() override;
    void Start() override;

private:
    // The list's layout, once the cards of this frame are in place.
    void LayoutAtEndOfFrame();
    bool ListViewSelected() const;
    // The card and pin of a panel of the trail shown take their visited mark.
    void MarkVisited(int32_t id);
    // Opens the page of the panel the visitor opened last, if it is still in the content.
    void Resume();

    // What the map camera asked for last: the pins of the next trail follow it.
    bool panelNumbersShown_ = false;
};

}  // namespace app
