#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "toolkit/touch/KTouchTypes.h"

namespace Kest {

class KDTouchRotateMagnetic;
class KDTouchScaleMagnetic;
class KTouchMoveDragMagnetic;

// Ties the drag, pinch-scale and twist-rotate on one object together for
// placing 3D content: their moves raise this object's events, and placed
// content hangs from `pivot`.
class KTouch3DPlacable : public platform::Component {
public:
    // The placed content.
    platform::Ref<platform::Transform> currentChild;
    platform::Ref<platform::Transform> pivot;
    platform::KestEvent onMoved;
    platform::KestEvent onRotated;
    platform::KestEvent onScaled;
    // Transforms that keep their own scale when content is attached.
    std::vector<platform::Ref<platform::Transform>> nonScalable;

    // Takes the target's scale and hangs the target from the pivot.
    virtual void Attach(platform::Transform* target);
    virtual void DissableAll() {}
    void EnableAll() {}

protected:
    void Awake() override;
};

// The same with the smoothed behaviours: attached content becomes their
// smoothing target instead of being re-parented.
class KTouch3DPlacableMagnetic : public KTouch3DPlacable {
public:
    platform::Ref<KTouchMoveDragMagnetic> drag;
    platform::Ref<KDTouchRotateMagnetic> rotate;
    platform::Ref<KDTouchScaleMagnetic> scale;

    void Attach(platform::Transform* target) override;
    void DissableAll() override;

    void OnSpaceChange(Space space);
    void SetMoveDiretion(int id);
    void SetRotateAxisDiretion(int id);
    void SetRotateSpeed(float speed);
    void SetScaleSpeed(float speed);

protected:
    void Awake() override;

private:
    void FindParts();
};

}  // namespace Kest
