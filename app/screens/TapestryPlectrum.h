#pragma once

#include <functional>

#include "app/state/AVType.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"

class KToggle;

namespace platform {
class Camera;
class RichTextLabel;
class SpriteRenderer;
class Transform;
}  // namespace platform

namespace app {

// A pin on the tapestry map: a plectrum-shaped marker with the panel's number
// along its trail, standing at the panel's node of the trail's graph. Pins come
// from the registry's pool and appear one after another.
class TapestryPlectrum : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::RichTextLabel> plectrumText;
    // Pressed look: its sprite colour-change module colours the pin.
    platform::Ref<KToggle> colourButton;
    platform::Ref<KToggle> tMainShow;
    platform::Ref<platform::SpriteRenderer> plectrumImage;
    platform::Ref<platform::SpriteRenderer> plectrumCircle;
    platform::Color AV9ColourOn = platform::Color::white();
    platform::Color AV10ColourOn = platform::Color::white();
    platform::Color AV11ColourOn = platform::Color::white();
    // The number on the pin's head: light on the darker trails, dark on the kids' light one.
    platform::Color numberColour = platform::Color::white();
    platform::Color AV11NumberColour = platform::Color::black();
    platform::Ref<platform::RichTextLabel> panelNumberText;
    platform::Ref<KToggle> panelNumberToggle;
    Action onClicked;
    // A tick beside the pin's head for a visited panel or a collected sticker.
    platform::Ref<platform::GameObject> visitedMark;
    void SetVisited(bool visited);
    int panelId = -1;

    // The part of the pin that turns to face the camera, so that the pin reads
    // from every angle the map camera takes; none keeps the pin as placed.
    platform::Ref<platform::Transform> faceCamera;

    // Fills the pin, places it at node kGraphIndex of the trail's graph (in the
    // frame of its parent, the map) and shows it after `delay` seconds. A node
    // the graph lacks leaves the pin hidden (the registry reports it).
    void SetData(int id, int kGraphIndex, AVType _AVType, platform::Color colour,
                 platform::Color darkColour, float delay, Action onClicked);

    void OnPrimaryClick();
    void ShowPanelNumber();
    void HidePanelNumber();
    // Hides with the transition, then deactivates the pin.
    void SelfHide();

protected:
    void LateUpdate() override;

private:
    // Slides the panel number's tag sideways so that none of it is cut off at
    // the screen's edge (a pin at the edge when zoomed in).
    void KeepPanelNumberOnScreen(platform::Camera* cam);

    platform::Vector3 numberHome_;
    bool numberHomeKnown_ = false;
};

}  // namespace app
