#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/device/ScreenReader.h"

namespace platform {
class GameObject;
class RectTransform;
}  // namespace platform

namespace app {

// The keyboard way through a screen: Tab and Shift+Tab (and the arrow keys)
// move a visible ring through the controls of the front-most screen, Enter
// and Space press the one in the ring. A control counts when it can be seen
// and reached: the first thing under its centre is the control itself, so the
// controls under an open page, menu or prompt are left out. They are taken in
// reading order, top to bottom and left to right. A touch or a click hides the ring.
class FocusKeys : public platform::Component {
public:
    // The controls the ring visits now, in order.
    std::vector<platform::GameObject*> Controls() const;
    platform::GameObject* focused() const { return focused_.get(); }
    // Moves the ring by `step` controls (wrapping), as Tab (+1) and Shift+Tab (-1) do.
    void Move(int step);
    // Presses the control in the ring, as a click would.
    void Press();
    // The screen reader's view of the front-most screen: its controls in ring
    // order (labels from their descriptions, else their text) and what appears.
    std::vector<platform::ScreenReaderNode> ReaderNodes() const;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void PlaceRing();
    void Mirror();
    void AnnounceWhatAppears();

    platform::Ref<platform::GameObject> focused_;
    platform::Ref<platform::GameObject> ring_;
    platform::Ref<platform::RectTransform> ringRect_;
    // The live descriptions seen last frame, so each is said once when it appears.
    std::vector<uint64_t> liveShown_;
};

}  // namespace app
