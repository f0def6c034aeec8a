#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "toolkit/animation/KToggle.h"

namespace Kest {

// A UI element that sits over a point of the 3D scene, or follows a moving
// object, and shows and hides with its toggle. Its anchors are expected at the
// canvas's bottom-left corner, so the anchored position is the screen place.
class KUI_3DAnchor : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::Transform> target;
    platform::Ref<platform::Camera> mainCam;
    platform::Ref<platform::RectTransform> selfRect;
    platform::Ref<KToggle> anim;

    virtual void Show(platform::Vector3 position);
    virtual void Hide();

    void Show(platform::Transform* follow);
    void Show(platform::Transform* follow, float _Time);
    void Show(platform::Vector3 position, float _Time);
    void Show(platform::Vector3 position, Action onShow);
    void Show(platform::Vector3 position, Action onShow, float _Time);
    void Show(platform::Vector3 position, Action onShow, float _Time, float delay);

    // Canvas units of a world point on screen; the off-screen place behind the camera.
    platform::Vector2 ScreenPlace(platform::Vector3 world) const;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void PlaceAt(platform::Vector3 world);
    // Hides once the show has finished, after `after` seconds (none: at once).
    void ShowThenHide(Action onShow, float after, bool hideLater, float delay);

    platform::Ref<platform::Canvas> canvas_;
    platform::Vector3 offScreen_{-999, -999, 0};
    platform::TaskHandle hideTask_;
};

// A 3D anchor with a label; every show that takes a text sets it first.
class KUI_3DAnchorTxt : public KUI_3DAnchor {
public:
    using KUI_3DAnchor::Show;
    platform::Ref<platform::RichTextLabel> textMesh;

    virtual void Show(const std::string& text, platform::Vector3 position);
    void Show(const std::string& text, platform::Transform* follow);
    void Show(const std::string& text, platform::Transform* follow, float _Time);
    void Show(const std::string& text, platform::Vector3 position, float _Time);
    void Show(const std::string& text, platform::Vector3 position, Action onShow);
    void Show(const std::string& text, platform::Vector3 position, Action onShow, float _Time);
    void Show(const std::string& text, platform::Vector3 position, Action onShow, float _Time, float delay);

protected:
    void Awake() override;

private:
    void SetText(const std::string& text);
};

}  // namespace Kest
