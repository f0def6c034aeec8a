/*
 * Small builders for pieces of a gallery page: a heading strip, a round radio button and a
 * picture. Each one works on an object that the caller supplies, adding components or children to
 * it, and keeps no state of its own.
 */
#include "app/scenes/gallery/GalleryParts.h"

#include "app/scenes/SceneStyle.h"
#include "platform/core/GameObject.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app::gallery {

namespace st = scene_style;

void SectionLabel(platform::GameObject* content, std::string_view name, std::string text, float top) {
    platform::RectTransform* r = platform::CreateUIObject(std::string(name), content);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    // The strip is 50 high and one margin short of the content on both sides. With top = 40 it
    // runs from 40 to 90 below the content's top edge.
    r->SetOffsetMin({st::space::margin, -top - 50});
    r->SetOffsetMax({-st::space::margin, -top});
    st::Label(r->gameObject(), std::move(text), st::type::caption, st::madder, platform::FontStyle::Bold);
}

Kest::KUI_RadioButton* RadioIcon(platform::GameObject* g, std::string_view icon) {
    st::UIImage(g, "Shape_Circle")->SetColor(st::indigo);
    // The ring is a child of its own so that its toggle can fade and scale it without touching the
    // circle or the icon.
    platform::GameObject* ring = st::Stretched("Selected", g)->gameObject();
    st::Icon(ring, "Shape_Circle", st::weld);
    auto* tState = ring->AddComponent<KToggle>();
    tState->time = st::timing::quick;
    st::AddFade(tState);
    st::AddScale(tState, {0.8f, 0.8f, 1}, {1, 1, 1}, st::PopCurve());
    platform::RectTransform* iconRect = st::Stretched("Icon", g);
    // The icon is inset by 26 on every side, so a 120 wide button gets a 68 wide icon.
    iconRect->SetOffsetMin({26, 26});
    iconRect->SetOffsetMax({-26, -26});
    st::Icon(iconRect->gameObject(), icon, st::linen);
    auto* radio = g->AddComponent<Kest::KUI_RadioButton>();
    radio->tButtonState = tState;
    // Starts unselected. It comes after the fade and the scale have been added, so both belong to
    // the toggle when it is hidden.
    tState->QuickHideNoCallbacks();
    return radio;
}

void PanelPicture(platform::GameObject* g, std::string_view image) {
    auto* img = g->AddComponent<platform::Image>();
    img->SetSprite(platform::Resources::Load<platform::Sprite>("TapestryImages", image));
    // The picture is fitted inside the caller's box without stretching: an 800 x 600 picture in a
    // 540 x 250 box is drawn about 333 wide.
    img->preserveAspect = true;
    img->raycastTarget = false;
}

}  // namespace app::gallery
