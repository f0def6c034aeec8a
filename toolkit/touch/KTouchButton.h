#pragma once

#include <utility>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Vector.h"
#include "toolkit/touch/KTouchBase.h"
#include "toolkit/touch/iKCanListen.h"

namespace Kest {

// A tap: clicks when the touch it took ends less than minMoveDistnce pixels
// from where it began, unless the pointer is over UI.
class KTouchButton : public KTouchBase, public iKCanListen {
public:
    platform::KestBoolEvent onDissable;
    platform::KestEvent onClick;
    // Screen pixels.
    float minMoveDistnce = 300;
    // The touch position at the start.
    platform::Vector3 startPOs;

    void OnTouch(KTouch& touch) override;
    void OnTouchRelease(KTouch& touch) override;
    virtual void OnClick();

    // Raises onDissable with the flag, at once or after `delay` seconds.
    void SetState(bool flag);
    void SetState(bool flag, float delay);

    void SetListener(const KListener& listener) override;
    void RemoveListener(const KListener& listener) override;

private:
    std::vector<std::pair<KListener, platform::ListenerId>> listeners_;
};

}  // namespace Kest
