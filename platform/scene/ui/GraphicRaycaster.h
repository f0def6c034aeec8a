#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/scene/ui/EventSystem.h"

namespace platform {

class Canvas;

// Finds the graphics of its canvas under a screen point, front-most first.
// Skips graphics that are not ray-cast targets, disabled or inactive, outside
// a mask, below a canvas group that blocks ray casts, or on a disabled canvas.
class GraphicRaycaster : public Component {
public:
    Canvas* canvas() const;
    void Raycast(Vector2 screenPosition, std::vector<RaycastResult>& results) const;
    void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) const {
        Raycast(e.position, results);
    }

    static const std::vector<GraphicRaycaster*>& all();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
