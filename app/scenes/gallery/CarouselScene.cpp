/*
 * Builds the gallery page that browses the trail's panels as cards on a drag carousel. The trail
 * text is read into a shared panel list, and cards made from a template built in code are filled
 * with the next panel in turn. A card carries a KToggle whose two modules turn progress into a
 * place and a size. The panel list and the index of the next panel sit behind shared pointers held
 * by the button callbacks, so they outlive the build function. The strip's settings and its first
 * cards are in place before Initialize runs.
 */
#include <memory>
#include <string>

#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "app/state/TrailData.h"
#include "platform/core/GameObject.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/animation/TM_Transform.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_KT_Carousel.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;

namespace {

constexpr float kCardTravel = 1240;  // progress 0 to 0.5: a card's way from the left end to the middle

// What a copy of the card template holds, for filling it with a panel.
class PanelCard : public platform::Component {
public:
    platform::Ref<platform::Image> picture;
    platform::Ref<platform::RichTextLabel> title;
    platform::Ref<platform::RichTextLabel> stitcher;

    void Set(const AudioData& panel) {
        if (picture) picture->SetSprite(platform::Resources::Load<platform::Sprite>("TapestryImages", panel.mainImage));
        if (title) title->SetText(panel.title);
        if (stitcher) stitcher->SetText(panel.stitcherName + ", " + panel.date);
    }
};

std::shared_ptr<platform::ObjectTemplate> CardTemplate() {
    return std::make_shared<platform::ObjectTemplate>("GalleryCarouselCard", [](GameObject& root) {
        auto* rect = root.GetComponent<platform::RectTransform>();
        // A second RectTransform must not be added when the root already has one; both modules
        // below work on this object.
        if (!rect) rect = root.AddComponent<platform::RectTransform>();
        rect->SetSizeDelta({560, 660});
        root.SetName("Card");
        // Neither the shadow nor the face takes raycasts, so they leave drags to the strip's clear
        // image.
        st::SlicedImage(st::Stretched("Shadow", &root)->gameObject(), st::shape::cardShadow, st::shape::cardShadowBorder)
            ->raycastTarget = false;
        GameObject* face = st::Stretched("Face", &root)->gameObject();
        platform::Image* faceImage = st::SlicedImage(face, st::shape::card, st::shape::cardBorder);
        faceImage->SetColor(st::white);
        faceImage->raycastTarget = false;
        auto* card = root.AddComponent<PanelCard>();
        // The picture is measured from the face's top and the two texts from its bottom. On the
        // 660 high card the picture fills 260 to 640 from the bottom, the title 105 to 215 and the
        // stitcher 34 to 94. A lower card would push the picture into the title.
        GameObject* pic = st::Placed("Picture", face, {0.5f, 1}, {0, -210}, {510, 380})->gameObject();
        PanelPicture(pic, "");
        card->picture = pic->GetComponent<platform::Image>();
        card->title = st::Label(st::Placed("Title", face, {0.5f, 0}, {0, 160}, {510, 110})->gameObject(), "",
                                st::type::heading, st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);
        card->stitcher = st::Label(st::Placed("Stitcher", face, {0.5f, 0}, {0, 64}, {510, 60})->gameObject(), "",
                                   st::type::caption, st::inkSoft, platform::FontStyle::Italic,
                                   platform::TextAnchor::MiddleCenter);
        auto* toggle = root.AddComponent<KToggle>();
        auto* move = toggle->AddModule(std::make_unique<TM_RcT_Move>());
        move->rtrSrc = rect;
        move->moveOff = {-kCardTravel, 0, 0};
        move->moveOn = {kCardTravel, 0, 0};
        move->curve = st::LinearCurve();
        // Cards grow as they cross the middle.
        auto* scale = toggle->AddModule(std::make_unique<TM_TR_Scale>());
        scale->tRSrc = root.transform();
        // At this size the 560 by 660 card shows as about 403 by 475.
        scale->scaleOff = {0.72f, 0.72f, 1};
        scale->scaleOn = {1, 1, 1};
        // A linear curve would leave a card at 0.86 in the middle and at full size only at the
        // right end.
        scale->curve = st::PeakCurve();
    });
}

}  // namespace

void BuildCarouselScene(platform::Scene&) {
    GameObject* page = MakePage(1, "CarouselCanvas",
                                "The panel trail's cards on a plain drag carousel: each card's place is the strip's "
                                "position plus its own offset. Drag sideways to move the strip; it stops at either "
                                "end. Add the next panel, or clear the strip and start again.");
    GameObject* content = page->transform()->Find("Content")->gameObject();
    SectionLabel(content, "Heading", "WIDGET CAROUSEL: the panel trail, drag to browse", 40);

    // Stays empty when the text resource is not found; addCard then returns at once and the page
    // comes up without cards.
    auto panels = std::make_shared<AV10Data>();
    if (auto text = platform::Resources::Load<platform::TextAsset>("Trails", "AV10"))
        *panels = ReadTrail<AV10Data>(text->text(), "AV10");

    GameObject* strip = st::Placed("Strip", content, {0.5f, 1}, {0, -580}, {1080, 840})->gameObject();
    strip->AddComponent<platform::Image>()->SetColor(platform::Color::clear());  // takes the drags
    auto* carousel = strip->AddComponent<Kest::KUI_KT_Carousel>();
    carousel->cardTemplate = CardTemplate();
    // On the cards' track a progress step of 0.25 is 620 units, 60 more than a card's width, and
    // 0.5 is the middle.
    carousel->gap = 0.25f;
    carousel->lockPosition = 0.5f;
    carousel->range = {0, 0};

    // Shared because addCard is copied into the button's listener: every copy and the Clear button
    // must work on one count.
    auto next = std::make_shared<size_t>(0);
    auto addCard = [carousel, panels, next] {
        const auto& list = panels->tapestryData.data;
        if (list.empty()) return;
        KToggle* card = carousel->CreateNewCard();
        if (!card) return;
        // The index wraps round the list: with four panels the six starting cards show 0, 1, 2, 3,
        // 0, 1. The count moves on only after a card was made, so a failed card skips no panel,
        // while an empty list entry leaves its card blank and is passed over.
        const auto& panel = list[*next % list.size()];
        if (panel) card->GetComponent<PanelCard>()->Set(*panel);
        ++*next;
    };
    for (int i = 0; i < 6; ++i) addCard();
    carousel->Initialize();

    GameObject* add = st::Placed("AddButton", content, {0.5f, 0}, {-230, 130}, {420, 120})->gameObject();
    st::PillButton(add, "Add a panel", st::madder, st::white)->onClick.AddPersistentListener(addCard, carousel);
    GameObject* clear = st::Placed("ClearButton", content, {0.5f, 0}, {230, 130}, {420, 120})->gameObject();
    st::PillButton(clear, "Clear", st::linenDark, st::ink)
        ->onClick.AddPersistentListener(
            [carousel, next] {
                // The count goes back with the cards; otherwise a strip cleared after six cards
                // would begin again at the seventh panel.
                carousel->Clear();
                *next = 0;
            },
            carousel);
}

}  // namespace app::gallery
