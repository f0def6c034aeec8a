#pragma once

#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/scene/ui/EventSystem.h"

namespace platform {
class GameObject;
}

namespace app {

// What is first under the centre of `g` on the screen, when that is `g` or a
// part of it: the control can be seen and reached. None otherwise.
std::optional<platform::RaycastResult> ReachedAtItsCentre(platform::GameObject* g);

// Marks a screen's back or close control: Escape presses it when it is the
// front-most such control that can be seen and reached on the screen.
class BackControl : public platform::Component {
public:
    // When set, the control counts only while this holds (a toggle that also opens).
    std::function<bool()> applies;

    // Presses it as a click would.
    void Press();

    // Marks `g`; returns it.
    static platform::GameObject* Mark(platform::GameObject* g, std::function<bool()> applies = nullptr);
};

// Escape on a keyboard closes the open page or prompt, the same as its own
// back or close control (kiosks and windows have keys, phones a back gesture).
class BackKey : public platform::Component {
public:
    // The control Escape would press now, or none.
    BackControl* Frontmost() const;

protected:
    void Update() override;
};

}  // namespace app
