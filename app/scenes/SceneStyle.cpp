#include "app/scenes/SceneStyle.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace app::scene_style {

platform::RectTransform* Stretched(std::string_view name, platform::GameObject* parent) {
    platform::RectTransform* rt = platform::CreateUIObject(std::string(name), parent);
    rt->StretchToParent();
    return rt;
}

platform::Image* UIImage(platform::GameObject* g, std::string_view sprite) {
    auto* img = g->AddComponent<platform::Image>();
    if (!sprite.empty()) img->SetSprite(platform::Resources::Load<platform::Sprite>("UI", sprite));
    return img;
}

platform::Image* SlicedImage(platform::GameObject* g, std::string_view sprite, float border) {
    auto* img = g->AddComponent<platform::Image>();
    auto tex = platform::Resources::Load<platform::Texture2D>("UI", sprite);
    if (!tex) return img;
    img->SetSprite(platform::Sprite::Create(tex, platform::Rect(0, 0, float(tex->width()), float(tex->height())),
                                            {0.5f, 0.5f}, 100.0f, {border, border, border, border},
                                            std::string(sprite)));
    img->SetType(platform::Image::Type::Sliced);
    return img;
}

}  // namespace app::scene_style
