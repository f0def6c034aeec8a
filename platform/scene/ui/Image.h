#pragma once

#include <memory>

#include "platform/services/render/Sprite.h"
#include "platform/scene/ui/Graphic.h"
#include "platform/scene/ui/LayoutElement.h"

namespace platform {

// A sprite drawn in the element's rectangle: stretched (simple), nine-sliced
// by the sprite's border, tiled at its native size, or partly filled. Without a
// sprite the rectangle is filled with the colour.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    Sprite* sprite() const { return sprite_.get(); }
    const std::shared_ptr<Sprite>& sharedSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }

    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise = true;
    // Sliced and tiled images: draw the middle part.
    bool fillCenter = true;
    // Simple and filled images keep the sprite's shape inside the rectangle.
    bool preserveAspect = false;

    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float m) { pixelsPerUnitMultiplier_ = m > 0.01f ? m : 0.01f; }
    // Sprite pixels per rectangle unit: the sprite's pixels per unit over the
    // canvas's reference pixels per unit, times the multiplier.
    float pixelsPerUnit() const;

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    void OnPopulateMesh(UIMesh& mesh) const override;
    const Texture2D* mainTexture() const override { return sprite_ ? sprite_->texture() : nullptr; }

    // Layout: the sprite's size in rectangle units.
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

private:
    void PopulateSimple(UIMesh& mesh, Rect r, Color32 c) const;
    void PopulateSliced(UIMesh& mesh, Rect r, Color32 c) const;
    void PopulateTiled(UIMesh& mesh, Rect r, Color32 c) const;
    void PopulateFilled(UIMesh& mesh, Rect r, Color32 c) const;
    Rect AspectFitted(Rect r) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1.0f;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float pixelsPerUnitMultiplier_ = 1.0f;
};

}  // namespace platform
