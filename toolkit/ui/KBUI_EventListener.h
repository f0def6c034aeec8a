#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"

namespace Kest {

// A UI component told when its rectangle changes size.
class KBUI_EventListener : public platform::Component, public platform::IRectTransformDimensionsListener {
public:
    void OnRectTransformDimensionsChange() override {}
};

// Runs Callback on every size change of its rectangle.
class KBUI_DimensionsChange : public KBUI_EventListener {
public:
    platform::KestEvent Callback;
    void OnRectTransformDimensionsChange() override { Callback.Invoke(); }
};

// Keeps an element at a corner, edge or centre of another element, plus a
// pixel offset, following the target whenever the target changes size.
class KUI_CustomAnchor : public platform::Component {
public:
    enum class Vertical { Top = 0, Center = 1, Bottom = 2 };
    enum class Horizontal { Left = 0, Center = 1, Right = 2 };

    platform::Ref<platform::Canvas> MainParentCanvas;
    platform::Ref<platform::RectTransform> Target;
    platform::Ref<platform::RectTransform> Self;
    platform::Vector2 PixelOffset;
    Vertical VerticalAnchor = Vertical::Center;
    Horizontal HorizontalAnchor = Horizontal::Center;
    platform::Ref<KBUI_DimensionsChange> TargetDimensionsChanged;

    // The anchor point on the target, in world space.
    platform::Vector2 CalculateRelativePivotPosition() const;
    void PlaceAtPosition();
    // Records the present distance from the anchor point as PixelOffset.
    void SetPosition();
    void OnTargetDimensionsChange() { PlaceAtPosition(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::ListenerId listener_ = 0;
};

}  // namespace Kest
