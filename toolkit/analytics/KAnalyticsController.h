#pragma once

#include "platform/core/Component.h"

#include "toolkit/analytics/KAnalyticsUploader.h"

// Starts a session when the scene starts, ends it when the program is paused (the
// window minimised or losing focus) or quits, and starts a new one on resume. One
// controller lives across scene loads; any later one removes itself.
class KAnalyticsController : public platform::Component {
public:
    static KAnalyticsController* Instance();
    KAnalyticsUploader* uploader() const { return uploader_.get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    platform::Ref<KAnalyticsUploader> uploader_;
    bool owner_ = false;
};
