#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Object.h"
#include "platform/services/input/Input.h"
#include "toolkit/touch/KTouch.h"
#include "toolkit/touch/KTouchable.h"

namespace platform {
class Camera;
class EventSystem;
class GameObject;
class GraphicRaycaster;
}  // namespace platform

namespace Kest {

// Routes fingers (and, without fingers, the mouse) to the touch components of
// the objects under them: UI of one canvas first, then the 3D physics scene,
// then the 2D one. A second finger landing while exactly one is held first
// tries a two-finger gesture on the object under the midpoint (3D first, then
// UI). Holding left control while dragging the mouse adds an emulated second
// finger (mouseID 2) that turns the drag into a gesture.
class KTouchManagerBase : public platform::Component {
public:
    using TouchableCallback = std::function<void(KTouchable*)>;
    using DoubleTouchableCallback = std::function<void(const KDoubleTouchables&, KTouch&, KTouch&)>;

    platform::Ref<platform::EventSystem> eventSystem;
    // Touches in progress, in order of arrival.
    std::vector<std::shared_ptr<KTouch>> managedTouches;
    // The canvas the UI tests look at; switched by the screens.
    platform::Ref<platform::GraphicRaycaster> currentCanvasRaycaster;
    platform::Ref<platform::Camera> cam;
    bool check3D = true;
    bool check2D = true;
    // Test the canvas, and let touches begin over UI at all.
    bool checkUI = true;
    // A hit object without a touch component hands the touch to its parents.
    bool checkParent = true;
    bool isDoubleTouching = false;
    // The objects of the current (or last) gesture.
    KDoubleTouchables doubleTouchables;
    std::shared_ptr<KTouch> firstDtouch;
    std::shared_ptr<KTouch> secondDtouch;

    virtual void OnTouchBegan(const platform::Touch& record);
    virtual void OnTouchBegan(int mouseID);
    virtual void OnTouchMove(int mouseID);
    virtual void OnTouchMove(const platform::Touch& record);
    virtual void OnTouchEnded(KTouch* released);
    virtual bool DoubleTouchRaycast(const platform::Ray& ray, KTouch& newTouch, KTouch& firstTouch);
    virtual void TouchRaycast(KTouch& newTouch, const TouchableCallback& callback);

    void Link();
    // -1: the mouse touch; otherwise the finger touch with this finger id.
    KTouch* GetTouch(int ID) const;
    void InvokeTouchable(const TouchableCallback& callback, platform::GameObject* hitObject);
    bool InvokeDoubleTouchable(const DoubleTouchableCallback& callback, platform::GameObject* hitObject,
                               KTouch& touch1, KTouch& touch2);
    void SetDoubleTouchable(const KDoubleTouchables& objects, KTouch& touch1, KTouch& touch2);
    void OnDoubleTouchReleased(KTouch& touch1, KTouch& touch2);
    void OnDoubleTouchMoved(KTouch& touch1, KTouch& touch2);
    void MouseDoubleTouch(KTouch& firstTouch);

    // `cam`, or the main camera when none is set yet.
    platform::Camera* GetCamera();
    // The emulated second finger, if one is held.
    KTouch* GetEmulatedTouch() const;

protected:
    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<KTouch> Find(const KTouch* t) const;
    std::shared_ptr<KTouch> FindMouse(int mouseID) const;
    std::shared_ptr<KTouch> FindFinger(int fingerId) const;
    void Remove(const KTouch* t);
    void RemoveEmulated();
    bool PointerOverUI() const;

    // The stored gesture objects have had their release.
    bool doubleTouchablesReleased_ = true;
};

}  // namespace Kest
