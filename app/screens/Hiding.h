#pragma once

class KToggle;

namespace platform {
class GameObject;
}

namespace app {

// Hides `toggle` with its transition (after `delay` seconds) and, once it is
// hidden, switches `target` off: the toggle's own object when none is given.
// Without a toggle, a given target is switched off at once.
void HideThenDeactivate(KToggle* toggle, platform::GameObject* target = nullptr, float delay = 0);

}  // namespace app
