#pragma once

#include "platform/Component.h"

// Starts a session when the scene starts, ends it when the program is paused (the
// window minimised or losing focus) or quits, and starts a new one on resume. One
// controller lives across scene loads; any later one removes itself.
class KAnalyticsController : public platform::Component {
public:
    static KAnalyticsController* Instance();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    bool owner_ = false;
};
