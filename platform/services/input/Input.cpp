/*
 * Answers questions about the current input from one shared state, which is filled elsewhere;
 * apart from creating it on first use, nothing here changes it. Touches, mouse, keys and text are
 * read straight from it, and key names are translated both ways through one table.
 */
#include "platform/services/input/Input.h"

#include <algorithm>
#include <cctype>

#include "platform/services/input/InputState.h"

namespace platform {

namespace input {
State& state() {
    static State s;
    return s;
}
}  // namespace input

using input::state;

namespace {

size_t K(KeyCode k) { return static_cast<size_t>(k); }
// Excludes both None and Count, so a key that passes can index the per-key arrays.
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

// Indexed by KeyCode, so the order must match the enum exactly.
const char* const kNames[] = {
    "None", "Backspace", "Tab", "Return", "Escape", "Space", "Delete",
    "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
    "Home", "End", "PageUp", "PageDown", "Insert",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period", "Slash",
};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::Count));

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int Input::touchCount() { return static_cast<int>(state().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = state().touches;
    // An index out of range gives a default Touch, so a caller holding an old count does not read
    // past the end.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return state().touches; }

bool Input::GetMouseButton(int b) {
    if (b < 0 || b > 2) return false;
    // Button 0 combines the real button with the emulated one; buttons 1 and 2 have no emulation.
    return state().held[static_cast<size_t>(b)] || (b == 0 && state().emuHeld);
}
bool Input::GetMouseButtonDown(int b) {
    if (b < 0 || b > 2) return false;
    return state().down[static_cast<size_t>(b)] || (b == 0 && state().emuDown);
}
bool Input::GetMouseButtonUp(int b) {
    if (b < 0 || b > 2) return false;
    return state().up[static_cast<size_t>(b)] || (b == 0 && state().emuUp);
}
Vector3 Input::mousePosition() {
    const auto& s = state();
    // While mouseFollowsTouch is set, the emulated position replaces the real mouse's.
    Vector2 p = s.mouseFollowsTouch ? s.emuPosition : s.mouse;
    return {p.x, p.y, 0};
}
Vector2 Input::mouseScrollDelta() { return state().wheel; }

bool Input::GetKey(KeyCode k) { return ValidKey(k) && state().keyHeld[K(k)]; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && state().keyDown[K(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && state().keyUp[K(k)]; }
bool Input::anyKey() {
    const auto& s = state();
    return std::any_of(s.keyHeld.begin(), s.keyHeld.end(), [](bool b) { return b; }) || GetMouseButton(0) ||
           GetMouseButton(1) || GetMouseButton(2);
}
bool Input::anyKeyDown() {
    const auto& s = state();
    return std::any_of(s.keyDown.begin(), s.keyDown.end(), [](bool b) { return b; }) || GetMouseButtonDown(0) ||
           GetMouseButtonDown(1) || GetMouseButtonDown(2);
}
const std::string& Input::inputString() { return state().text; }

// Ignores case and tries the table first, then the aliases, then single digits. An empty or
// unknown name gives no key.
std::optional<KeyCode> Input::KeyFromName(std::string_view name) {
    std::string n = Lower(name);
    if (n.empty()) return std::nullopt;
    // Starts at 1, so "none" is not accepted as a key.
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
        if (Lower(kNames[i]) == n) return static_cast<KeyCode>(i);
    static const std::pair<const char*, KeyCode> aliases[] = {
        {"ctrl", KeyCode::LeftControl}, {"control", KeyCode::LeftControl}, {"shift", KeyCode::LeftShift},
        {"alt", KeyCode::LeftAlt},      {"enter", KeyCode::Return},        {"esc", KeyCode::Escape},
        {"del", KeyCode::Delete},       {"up", KeyCode::UpArrow},          {"down", KeyCode::DownArrow},
        {"left", KeyCode::LeftArrow},   {"right", KeyCode::RightArrow},
    };
    for (auto& [a, k] : aliases)
        if (n == a) return k;
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7, which is Alpha7.
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<KeyCode>(K(KeyCode::Alpha0) + (n[0] - '0'));
    return std::nullopt;
}

std::string Input::KeyName(KeyCode k) {
    // Unlike ValidKey this lets None through, since it has a name; values outside the enum also
    // read "None".
    if (k < KeyCode::None || k >= KeyCode::Count) return "None";
    return kNames[K(k)];
}

}  // namespace platform
