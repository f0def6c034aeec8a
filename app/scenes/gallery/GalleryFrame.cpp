/*
 * Builds what the gallery's pages share: a canvas with a header and an empty content area, and one
 * menu that lists the scenes. MakePage is the way in: it sees to an event system and the menu
 * first, then makes a new page on every call and returns it for the caller to fill. The menu's
 * entries come from Scenes(), whose positions serve both as the numbers given to the scene loader
 * and as the sceneIndex that MakePage looks up. Toggles drive the sliding menu panel and the about
 * panel.
 */
#include <memory>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "app/state/SceneChanger.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_MoveSidePanel.h"
#include "toolkit/ui/KUI_SimpleMenu.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;
using platform::Vector2;

namespace {

// The header band's height and the content area's top offset both use this value, so the content
// starts exactly where the band ends.
constexpr float kHeader = 430;
constexpr float kMenuWidth = 700;

void BuildMenu() {
    GameObject* root = platform::CreateUIObject("GalleryMenu")->gameObject();
    auto* canvas = root->AddComponent<platform::Canvas>();
    // Above the 10 that the menus scene gives its tabs as their largest canvas order, so the open
    // menu covers them.
    canvas->sortingOrder = 40;
    root->AddComponent<platform::GraphicRaycaster>();
    auto* menu = root->AddComponent<Kest::KUI_SimpleMenu>();
    // The index is the one stored with the tapped entry below, which is that scene's position in
    // Scenes().
    menu->sceneLoader = [](int index) { SceneChanger::LoadScene(index); };

    // The position is the button's centre: 56 is half of 112, so its edges keep one margin from
    // the left and the top of the screen.
    GameObject* open = st::Placed("MenuButton", root, {0, 1}, {st::space::margin + 56, -st::space::margin - 56},
                                  {112, 112})->gameObject();
    st::IconButton(open, "Icon_Menu", st::indigo, st::linen)
        ->onClick.AddPersistentListener([menu] { menu->ToggleMenu(); }, menu);

    // The panel slides in from the left edge over the page.
    platform::RectTransform* panelRect = platform::CreateUIObject("MenuPanel", root);
    panelRect->SetAnchors({0, 0}, {0, 1});
    panelRect->SetSizeDelta({kMenuWidth, 0});
    // Half the width as the centre puts the panel's left edge on the screen's edge: 700 / 2 = 350.
    panelRect->SetAnchoredPosition({kMenuWidth / 2, 0});
    GameObject* panel = panelRect->gameObject();
    st::UIImage(panel, "")->SetColor(st::indigo);
    auto* tMenu = panel->AddComponent<KToggle>();
    tMenu->time = st::timing::page;
    auto* layout = panel->AddComponent<Kest::KUI_MoveSidePanel>();
    layout->anchor = Kest::KUI_MoveSidePanel::Anchor::LeftSide;
    layout->setOnPosition = true;
    layout->targetToggle = tMenu;
    layout->targetRect = panelRect;
    // The toggle and the rectangle are set before Link, and targetAnimation is read only after it.
    // It may still be null, hence the test before the curve is set.
    layout->Link();
    if (layout->targetAnimation) layout->targetAnimation->curve = st::EaseOutCurve();
    menu->MenuToggle = tMenu;
    menu->menuiMoveLayout = layout;

    st::Label(st::Placed("Overline", panel, {0.5f, 1}, {0, -170}, {kMenuWidth - 2 * st::space::margin, 40})->gameObject(),
              "TOOLKIT GALLERY", st::type::overline, st::weld, platform::FontStyle::Bold);
    st::Label(st::Placed("Heading", panel, {0.5f, 1}, {0, -240}, {kMenuWidth - 2 * st::space::margin, 80})->gameObject(),
              "Scenes", st::type::title, st::linen, platform::FontStyle::Bold);
    // 48 is half of the button's 96. The 56 keeps its centre at the same height as the menu
    // button's, although this button is smaller.
    GameObject* close = st::Placed("CloseButton", panel, {1, 1}, {-st::space::margin - 48, -st::space::margin - 56},
                                   {96, 96})->gameObject();
    st::IconButton(close, "Icon_Close", st::linen, st::indigo)
        ->onClick.AddPersistentListener([menu] { menu->ToggleMenu(); }, menu);

    GameObject* entries = st::Placed("Entries", panel, {0.5f, 1}, {0, -340}, {kMenuWidth, 10})->gameObject();
    menu->ButtonParent = entries->transform();
    // Entry i is centred at -70 - 150 * i. With a height of 124 that leaves 26 between neighbours.
    // y is declared outside the loop because the About entry below continues from its last value.
    float y = -70;
    const auto& scenes = Scenes();
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i, y -= 150) {
        GameObject* e = st::Placed(scenes[static_cast<size_t>(i)].title, entries, {0.5f, 1}, {0, y},
                                   {kMenuWidth - 2 * st::space::margin, 124})->gameObject();
        menu->AddEntry(Kest::MenuButton(st::PillButton(e, scenes[static_cast<size_t>(i)].title, st::linen, st::ink), i));
    }

    // A panel opened from the menu: while it is open its own entry is hidden.
    GameObject* about = st::Placed("AboutPanel", root, {0.5f, 0.5f}, {0, 0}, {900, 760})->gameObject();
    st::SlicedImage(about, st::shape::panel, st::shape::panelBorder)->SetColor(st::linen);
    auto* tAbout = about->AddComponent<KToggle>();
    tAbout->time = st::timing::standard;
    st::AddFade(tAbout);
    st::AddScale(tAbout, {0.9f, 0.9f, 1}, {1, 1, 1}, st::PopCurve());
    st::Label(st::Placed("Title", about, {0.5f, 1}, {0, -110}, {780, 80})->gameObject(), "About this gallery",
              st::type::heading, st::ink, platform::FontStyle::Bold);
    st::Label(st::Placed("Text", about, {0.5f, 1}, {0, -360}, {780, 400})->gameObject(),
              "The guide's toolkit holds more than the guide's own screens use. Each scene here shows one family "
              "of those parts working, with the exhibition's own pictures, so they can be tried and kept working.",
              st::type::body, st::inkSoft);
    GameObject* done = st::Placed("CloseButton", about, {0.5f, 0}, {0, 110}, {420, 120})->gameObject();
    st::PillButton(done, "Close", st::indigo, st::linen)
        ->onClick.AddPersistentListener([tAbout] { tAbout->Hide(); }, tAbout);
    // The object is active only while the panel is in use: it is switched on before the show
    // animation starts and off once hiding is done.
    tAbout->onHide.AddPersistentListener([about] { about->SetActive(false); }, about);
    tAbout->onPreShow.AddPersistentListener([about] { about->SetActive(true); }, about);
    // This quick hide runs no callbacks, so the onHide listener above does not switch the object
    // off and the next line does it by hand.
    tAbout->QuickHideNoCallbacks();
    about->SetActive(false);

    // After the loop y is already one step below the last scene, and 30 more sets this entry
    // apart. With seven scenes y ends at -1120 and the entry sits at -1150.
    GameObject* aboutEntry = st::Placed("About", entries, {0.5f, 1}, {0, y - 30},
                                        {kMenuWidth - 2 * st::space::margin, 124})->gameObject();
    auto* aboutButton = st::PillButton(aboutEntry, "About this gallery", st::weld, st::ink);
    // This entry carries a toggle where the scene entries carry an index, so it opens a panel and
    // loads nothing.
    menu->AddEntry(Kest::MenuButton(aboutButton, tAbout));
    // The about panel shows itself before its toggle runs: OpenCanvas shows it.
    aboutButton->onClick.AddPersistentListener([about] { about->SetActive(true); }, about);

    layout->InitLayout();
    // Comes after the last AddEntry, so the About entry is among the buttons it goes through.
    menu->EnableAllButtonsExceptForScene();
}

}  // namespace

// sceneIndex counts from zero and must be a valid position in Scenes(), since the title is looked
// up without a range check. The canvas name and the caption are free text.
GameObject* MakePage(int sceneIndex, std::string_view canvasName, std::string caption, bool background) {
    if (!platform::EventSystem::current())
        GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    // This test is what keeps a second menu from being built when the next scene makes its page.
    if (!Kest::KUI_SimpleMenu::persistentMenu()) BuildMenu();

    GameObject* page = platform::CreateUIObject(std::string(canvasName))->gameObject();
    page->AddComponent<platform::Canvas>();
    page->AddComponent<platform::GraphicRaycaster>();
    if (background) {
        platform::Image* linen = st::UIImage(st::Stretched("Background", page)->gameObject(), "Linen_Tile");
        linen->SetType(platform::Image::Type::Tiled);
        linen->raycastTarget = false;
    }
    platform::RectTransform* header = platform::CreateUIObject("Header", page);
    header->SetAnchors({0, 1}, {1, 1});
    header->SetPivot({0.5f, 1});
    header->SetSizeDelta({0, kHeader});
    header->SetAnchoredPosition({0, 0});
    platform::Image* band = st::UIImage(header->gameObject(), "");
    band->SetColor(st::linenDark);
    band->raycastTarget = false;
    // The menu button spans from margin to margin + 112, so the header's text starts a gap of
    // st::space::m to its right. The width below takes 1080 as the full page width and keeps a
    // margin on the right.
    const float textLeft = st::space::margin + 112 + st::space::m;
    const float width = 1080 - textLeft - st::space::margin;
    // Places a text box by its top left corner, measured down from the header's top. The y axis
    // points up, hence the minus sign on top.
    auto place = [&](const char* name, float top, float height) {
        platform::RectTransform* r = platform::CreateUIObject(name, header->gameObject());
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0, 1});
        r->SetAnchoredPosition({textLeft, -top});
        r->SetSizeDelta({width, height});
        return r->gameObject();
    };
    st::Label(place("Overline", st::space::margin, 36), "TOOLKIT GALLERY " + std::to_string(sceneIndex + 1) + " / " +
                                                             std::to_string(Scenes().size()),
              st::type::overline, st::madder, platform::FontStyle::Bold);
    st::Label(place("Title", st::space::margin + 44, 76), Scenes()[static_cast<size_t>(sceneIndex)].title,
              st::type::title, st::ink, platform::FontStyle::Bold);
    // The margin cancels out: the box starts at margin + 136 and is 430 - margin - 150 high, so it
    // ends at 416, 14 above the band's lower edge.
    st::Label(place("Caption", st::space::margin + 136, kHeader - st::space::margin - 150), std::move(caption),
              st::type::caption, st::inkSoft);

    // Scenes look this child up by the name "Content", so renaming it here breaks them.
    platform::RectTransform* content = platform::CreateUIObject("Content", page);
    content->SetAnchors({0, 0}, {1, 1});
    content->SetOffsetMin({0, 0});
    content->SetOffsetMax({0, -kHeader});
    return page;
}

}  // namespace app::gallery
