#pragma once

namespace Kest {

// The input switch shared by buttons and touch behaviours.
class KInteractable {
public:
    virtual ~KInteractable() = default;
    virtual void SetInteractable(bool state) = 0;
    virtual bool GetIsInteractable() = 0;
};

}  // namespace Kest
