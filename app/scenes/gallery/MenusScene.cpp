/*
 * Builds the menus page, with a stack of tab cards above and a rail of buttons with side panels
 * below. Both halves are filled from constant tables, and a row's position in its table ties a
 * button to its card or panel. BuildMenusScene asks MakePage for the page and hands its content
 * area to the two builders. After that the scene runs on listeners alone: tab buttons show and
 * hide toggles directly, while rail buttons go through the rail menu component.
 */
#include <array>
#include <memory>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_MoveSidePanel.h"
#include "toolkit/ui/KUI_RadioButton.h"
#include "toolkit/ui/KUI_RailMenu.h"
#include "toolkit/ui/KUI_TabMenu.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;

namespace {

struct Tab {
    const char* name;
    const char* image;
    const char* text;
};
// A row's position decides the card's place in the stack, its trail colour and the button that
// brings it forward. The offsets below are worked out for three rows, centred on the middle one.
constexpr std::array<Tab, 3> kTabs{{
    {"Weave", "Panel_02", "Linen woven on the town's looms carries every panel."},
    {"Dyes", "Panel_05", "Woad, madder and weld: the three dyes of the river mills."},
    {"Stitches", "Panel_09", "Couching, split stitch and laid work, in forty shades."},
}};

struct RailPanel {
    const char* name;
    const char* icon;
    const char* title;
    const char* text;
};
// The position here is the number passed to rail->Open, so buttons and panels must be added in
// this same order.
constexpr std::array<RailPanel, 3> kRail{{
    {"Information", "Icon_Info", "Opening hours", "The gallery is open daily from ten until five; the last entry is at half past four."},
    {"Highlights", "Icon_Star", "Highlights", "Do not miss the herons' return in the last panel, stitched by eleven hands."},
    {"Map", "Icon_Map", "Finding your way", "The tapestry runs round three rooms; the trail numbers follow it clockwise."},
}};

void BuildTabs(GameObject* content) {
    SectionLabel(content, "TabsHeading", "TAB MENU: the tab that starts to show is drawn in front", 40);
    GameObject* area = st::Placed("Tabs", content, {0.5f, 1}, {0, -590}, {1080, 700})->gameObject();
    auto* tabs = area->AddComponent<Kest::KUI_TabMenu>();
    tabs->largestCanvasOrder = 10;
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i) {
        const Tab& t = kTabs[static_cast<size_t>(i)];
        // The cards step down to the right: (-150, 70), (0, 0) and (150, -70), all raised by 30.
        // At 600 by 420 they overlap heavily, so their drawing order decides which one can be
        // read.
        const float dx = (i - 1) * 150.0f, dy = (1 - i) * 70.0f;
        GameObject* card = st::Placed(std::string(t.name) + "Tab", area, {0.5f, 0.5f}, {dx, dy + 30}, {600, 420})->gameObject();
        // Each card has a canvas of its own so that its sorting order can change apart from the
        // others. The raycaster beside it lets that nested canvas receive taps.
        auto* canvas = card->AddComponent<platform::Canvas>();
        card->AddComponent<platform::GraphicRaycaster>();
        st::SlicedImage(card, st::shape::card, st::shape::cardBorder)->SetColor(st::white);
        platform::RectTransform* stripe = st::Placed("Stripe", card, {0.5f, 1}, {0, -16}, {568, 12});
        st::ThinPill(stripe->gameObject(), 12, st::Trail(i).colour);
        PanelPicture(st::Placed("Picture", card, {0.5f, 1}, {0, -165}, {540, 250})->gameObject(), t.image);
        st::Label(st::Placed("Name", card, {0.5f, 0}, {0, 96}, {540, 60})->gameObject(), t.name, st::type::heading,
                  st::ink, platform::FontStyle::Bold);
        st::Label(st::Placed("Text", card, {0.5f, 0}, {0, 30}, {540, 70})->gameObject(), t.text, 26, st::inkSoft);
        auto* toggle = card->AddComponent<KToggle>();
        toggle->time = st::timing::standard;
        // Scale is the only animation added, so a hidden tab does not vanish: it stays in the
        // stack at 94 percent of its size.
        st::AddScale(toggle, {0.94f, 0.94f, 1}, {1, 1, 1}, st::PopCurve());
        // Pushed in table order, because the button listeners below compare positions in this list
        // with their own i.
        tabs->tabs.push_back({-1, platform::Ref<KToggle>(toggle), platform::Ref<platform::Canvas>(canvas)});
        (void)canvas;
    }
    GameObject* row = st::Placed("TabButtons", content, {0.5f, 1}, {0, -180}, {1080 - 2 * st::space::margin, 110})->gameObject();
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i) {
        // Buttons 300 wide at steps of 330 leave 30 between them, with the middle one at the row's
        // centre.
        GameObject* b = st::Placed(kTabs[static_cast<size_t>(i)].name, row, {0.5f, 0.5f}, {(i - 1) * 330.0f, 0}, {300, 100})->gameObject();
        st::PillButton(b, kTabs[static_cast<size_t>(i)].name, st::Trail(i).colour, st::TextOn(st::Trail(i).colour))
            ->onClick.AddPersistentListener(
                [tabs, i] {
                    // Every tap goes through all the tabs, showing the chosen one and hiding the
                    // rest, so no record of the previous tab is needed. Toggles that no longer
                    // exist are skipped.
                    for (int j = 0; j < static_cast<int>(tabs->tabs.size()); ++j)
                        if (KToggle* t = tabs->tabs[static_cast<size_t>(j)].toggle.get()) {
                            if (j == i) t->Show();
                            else t->Hide();
                        }
                },
                tabs);
    }
}

void BuildRail(GameObject* content) {
    SectionLabel(content, "RailHeading", "RAIL MENU: one side panel at a time; tap its button again to close it", 920);
    // An empty object of no size that only carries the rail component. The rail and its panels are
    // its siblings, not its children.
    GameObject* holder = st::Placed("RailMenu", content, {0, 0}, {0, 0}, {0, 0})->gameObject();
    auto* rail = holder->AddComponent<Kest::KUI_RailMenu>();

    // The rail of buttons along the left edge.
    GameObject* railObject = st::Placed("Rail", content, {0, 0}, {96, 270}, {150, 420})->gameObject();
    st::SlicedImage(railObject, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::ink);
    auto* tRail = railObject->AddComponent<KToggle>();
    tRail->time = st::timing::standard;
    // The rail is 150 wide, so at x = 96 it spans 21 to 171, and at -110 it ends at -35, fully off
    // the left edge. The shown position must match the one given to Placed above.
    st::AddSlide(tRail, {-110, 270}, {96, 270}, st::EaseOutCurve());
    rail->railMenu = tRail;

    std::vector<Kest::KUI_RadioButton*> radios;
    for (int i = 0; i < static_cast<int>(kRail.size()); ++i) {
        const RailPanel& p = kRail[static_cast<size_t>(i)];
        // Centres at -75, -210 and -345 leave 15 between the 120 high buttons and 15 at both ends
        // of the 420 high rail. A fourth row would need a taller rail.
        GameObject* b = st::Placed(std::string(p.name) + "Button", railObject, {0.5f, 1}, {0, -75 - i * 135.0f}, {120, 120})->gameObject();
        Kest::KUI_RadioButton* radio = RadioIcon(b, p.icon);
        // The new state is ignored: switching on and switching off both call Open(i), and the rail
        // decides what to do with the panel.
        radio->OnToggle.AddPersistentListener([rail, i](bool) { rail->Open(i); }, rail);
        radios.push_back(radio);

        platform::RectTransform* panelRect = st::Placed(std::string(p.name) + "Panel", content, {0.5f, 0}, {90, 305}, {700, 350});
        GameObject* panel = panelRect->gameObject();
        st::SlicedImage(panel, st::shape::panel, st::shape::panelBorder)->SetColor(st::white);
        st::Icon(st::Placed("Icon", panel, {0, 1}, {90, -90}, {80, 80})->gameObject(), p.icon, st::Trail(i).colour);
        st::Label(st::Placed("Title", panel, {0, 1}, {420, -90}, {560, 70})->gameObject(), p.title, st::type::heading,
                  st::ink, platform::FontStyle::Bold);
        st::Label(st::Placed("Text", panel, {0.5f, 0}, {0, 110}, {600, 160})->gameObject(), p.text, st::type::caption,
                  st::inkSoft);
        auto* tPanel = panel->AddComponent<KToggle>();
        tPanel->time = st::timing::page;
        auto* layout = panel->AddComponent<Kest::KUI_MoveSidePanel>();
        layout->anchor = Kest::KUI_MoveSidePanel::Anchor::Bottom;
        layout->targetToggle = tPanel;
        layout->targetRect = panelRect;
        layout->Link();
        if (layout->targetAnimation) {
            // Repeats the position given to Placed above, so the panel slides back to where it was
            // laid out. Change both together. The animation exists only after Link, and the final
            // position is set before InitLayout.
            layout->targetAnimation->moveOn = {90, 305, 0};
            layout->targetAnimation->curve = st::EaseOutCurve();
        }
        layout->InitLayout();
        // Added in the same order as the radios, so that number i means the same row in both
        // lists.
        rail->menuPanels.emplace_back(tPanel);
    }
    // Called after the loop, when the list of buttons is complete and all the panels are in place.
    rail->SetRadioButtons(radios);
    // The rail starts out shown, without a slide and without running the toggle's listeners.
    tRail->QuickShowNoCallbacks();

    // The two buttons at the bottom reach up to 60 + 45 = 105, and the panels start at 305 - 175 =
    // 130, so an open panel leaves them free to tap.
    GameObject* railButton = st::Placed("RailToggle", content, {0.5f, 0}, {10, 60}, {300, 90})->gameObject();
    st::PillButton(railButton, "Rail", st::indigo, st::linen)
        ->onClick.AddPersistentListener([rail] { rail->ToggleMenu(); }, rail);
    GameObject* closeAll = st::Placed("CloseAll", content, {1, 0}, {-206, 60}, {300, 90})->gameObject();
    st::PillButton(closeAll, "Close all", st::linenDark, st::ink)
        ->onClick.AddPersistentListener([rail] { rail->CloseAll(); }, rail);
}

}  // namespace

void BuildMenusScene(platform::Scene&) {
    // 0 is this scene's position in Scenes(), from which the header takes its number and title.
    // Moving the scene in that list means changing it here.
    GameObject* page = MakePage(0, "MenusCanvas",
                                "Tabs, a rail of side panels and the gallery's own menu (top left), which opens "
                                "scenes and panels and stays across scenes. Tap a tab to bring it forward; tap a rail "
                                "button to open its panel.");
    GameObject* content = page->transform()->Find("Content")->gameObject();
    BuildTabs(content);
    BuildRail(content);
}

}  // namespace app::gallery
