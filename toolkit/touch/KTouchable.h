#pragma once

#include <vector>

#include "platform/core/Object.h"

namespace Kest {

class KTouch;

// A scene component that takes single touches from the touch manager.
class KTouchable {
public:
    virtual ~KTouchable() = default;
    // The touch began on this object, or was handed to it.
    virtual void OnTouch(KTouch& touch) = 0;
    virtual void OnTouchMove(KTouch& touch) = 0;
    // The touch ended, was handed to another object, or became part of a gesture.
    virtual void OnTouchRelease(KTouch& touch) = 0;
};

// A scene component that takes two-finger gestures. touch1 is the finger that
// came down second, touch2 the one that was already down.
class KDoubleTouchable {
public:
    virtual ~KDoubleTouchable() = default;
    virtual void OnDoubleTouch(KTouch& touch1, KTouch& touch2) = 0;
    virtual void OnDoubleMove(KTouch& touch1, KTouch& touch2) = 0;
    // The gesture ended, or another set of objects took it over.
    virtual void OnDoubleRelease(KTouch& touch1, KTouch& touch2) = 0;
};

// A receiver interface held by the component that implements it: reads as none
// once the component is destroyed.
template <class I>
class KInterfaceRef {
public:
    KInterfaceRef() = default;
    KInterfaceRef(I* target) { Reset(target); }

    void Reset(I* target = nullptr) {
        auto* object = dynamic_cast<platform::Object*>(target);
        owner_.Reset(object);
        target_ = object ? target : nullptr;
    }
    I* get() const { return owner_ ? target_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const KInterfaceRef& o) const { return get() == o.get(); }
    bool operator==(const I* o) const { return get() == o; }

private:
    platform::Ref<platform::Object> owner_;
    I* target_ = nullptr;
};

using KDoubleTouchables = std::vector<KInterfaceRef<KDoubleTouchable>>;

}  // namespace Kest
