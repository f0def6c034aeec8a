/*
 * Keeps one process-wide record of the tree, the announcements and the visitor's actions, and
 * passes the first two to whichever backend is linked in. Actions come the other way: the backend
 * reports presses and focus, which wait here until the Take calls collect and clear them.
 */
#include "platform/services/device/ScreenReader.h"

namespace platform {

// The backend's half: hands the tree and the announcements to the page.
void ScreenReaderPublish(const std::vector<ScreenReaderNode>& nodes, uint64_t focused);
void ScreenReaderSay(const std::string& text);
bool ScreenReaderPage();

namespace {
struct State {
    // Read once, when state() is first called; Enable can override it afterwards.
    bool enabled = ScreenReaderPage();
    std::vector<ScreenReaderNode> shown;
    uint64_t focused = 0;
    bool sent = false;
    std::vector<std::string> announced;
    std::vector<uint64_t> pressed;
    uint64_t readerFocus = 0;
};
State& state() {
    static State s;
    return s;
}
constexpr size_t kKeptAnnouncements = 64;
}  // namespace

bool ScreenReader::Wanted() { return state().enabled; }
void ScreenReader::Enable(bool on) { state().enabled = on; }

void ScreenReader::Show(const std::vector<ScreenReaderNode>& nodes, uint64_t focused) {
    State& s = state();
    // The sent flag lets the first call through even when it equals the initial state, an empty
    // tree with focus 0.
    if (s.sent && nodes == s.shown && focused == s.focused) return;
    s.shown = nodes;
    s.focused = focused;
    s.sent = true;
    ScreenReaderPublish(nodes, focused);
}

const std::vector<ScreenReaderNode>& ScreenReader::Shown() { return state().shown; }

void ScreenReader::Announce(const std::string& text) {
    State& s = state();
    if (text.empty()) return;
    // Only the record is capped: a 65th text drops the oldest, yet is still spoken.
    if (s.announced.size() >= kKeptAnnouncements) s.announced.erase(s.announced.begin());
    s.announced.push_back(text);
    ScreenReaderSay(text);
}

const std::vector<std::string>& ScreenReader::Announced() { return state().announced; }

void ScreenReader::Pressed(uint64_t id) { state().pressed.push_back(id); }
void ScreenReader::Focused(uint64_t id) { state().readerFocus = id; }

std::vector<uint64_t> ScreenReader::TakePressed() {
    std::vector<uint64_t> out;
    // Swapping with an empty vector returns the presses and clears the queue in one step.
    out.swap(state().pressed);
    return out;
}

uint64_t ScreenReader::TakeFocused() {
    const uint64_t id = state().readerFocus;
    state().readerFocus = 0;
    return id;
}

}  // namespace platform
