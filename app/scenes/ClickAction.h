#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/scene/ui/EventSystem.h"

namespace app {

// A plain tap target for a scene's controls: a click on the element (or a
// child without its own handler) fires onClick.
class ClickAction : public platform::Component, public platform::IPointerClickHandler {
public:
    platform::KestEvent onClick;

    void OnPointerClick(platform::PointerEventData&) override { onClick.Invoke(); }
};

}  // namespace app
