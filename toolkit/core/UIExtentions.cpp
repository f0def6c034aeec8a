#include "toolkit/core/UIExtentions.h"

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace Kest {

bool UIExtentions::PointerBlockedByUI() {
    const platform::EventSystem* es = platform::EventSystem::current();
    if (!es) return false;
    if (es->IsPointerOverGameObject()) return true;
    for (const platform::Touch& t : platform::Input::touches())
        if (es->IsPointerOverGameObject(t.fingerId)) return true;
    return false;
}

}  // namespace Kest
