#pragma once

#include <functional>

#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/touch/KTouchBase.h"

namespace Kest {

// Drags the object in screen space, keeping the grab offset. Screen positions
// are pixels with z 0, so the object lives on a screen-space canvas.
class KTouchUIMove : public KTouchBase {
public:
    // This class tests this flag, not isInteractable.
    bool interactable = true;
    // Not called by this class.
    std::function<void()> onDragReleased;
    platform::Vector3 offset;

    void OnTouch(KTouch& touch) override;
    void OnTouchMove(KTouch& touch) override;
    void OnTouchRelease(KTouch& touch) override;
};

// Pans a zoomed picture with one finger (or the mouse): it follows the drag but
// never so far that an edge comes inside the rectangle it filled unzoomed, so
// at scale 1 it stays put, and a zoom going back pulls it in again.
class KTouchUIPan : public KTouchUIMove {
public:
    void OnTouchMove(KTouch& touch) override;
    void Recentre();

protected:
    void LateUpdate() override;

private:
    void Clamp();
};

// The sticker drag: a UI drag that notices a named 2D drop area. The area is
// recognised by its object's name, so any object named like it counts.
class KMoveDragDropUI : public KTouchUIMove, public platform::ITriggerHandler2D {
public:
    platform::KestEvent onDragAreaTriggered;
    platform::KestEvent onDragAreaUnTriggered;
    platform::Ref<platform::Collider2D> triggerCollider;
    bool isTriggered = false;

    // Raises onTouch whether or not the object is interactable.
    void OnTouch(KTouch& touch) override;
    void OnTouchRelease(KTouch& touch) override;
    void OnTriggerEnter2D(platform::Collider2D* other) override;
    void OnTriggerExit2D(platform::Collider2D* other) override;

private:
    bool IsDropArea(const platform::Collider2D* other) const;
};

}  // namespace Kest
