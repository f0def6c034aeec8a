#include "toolkit/analytics/KAnalyticsController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "toolkit/analytics/AnalyticsSettings.h"
#include "toolkit/analytics/KAnalytics.h"
#include "toolkit/analytics/KAnalyticsDataController.h"
#include "toolkit/analytics/KAnalyticsUploader.h"

using platform::Debug;

namespace {
platform::Ref<KAnalyticsController> g_instance;
}

KAnalyticsController* KAnalyticsController::Instance() { return g_instance.get(); }

void KAnalyticsController::Awake() {
    // The first controller wins: one carried over from an earlier scene, or the
    // first of two in the same scene.
    if (g_instance && g_instance.get() != this) {
        platform::Object::Destroy(this);
        return;
    }
    g_instance = this;
    owner_ = true;
    const auto settings = platform::Settings::Load<AnalyticsSettings>("Analytics");
    // The lower bound is applied before the cast: a setting of -5 becomes 1, where a direct cast
    // would wrap to a huge size_t.
    KAnalyticsDataController::SetMaxSessions(static_cast<size_t>(std::max(1, settings.analyticsMaxSessions)));
    auto* up = gameObject()->AddComponent<KAnalyticsUploader>();
    up->endpoint = settings.analyticsUploadURL;
    up->uploadOnStart = settings.analyticsUpload;
    uploader_ = up;
    platform::DontDestroyOnLoad(gameObject());
}

void KAnalyticsController::Start() {
    if (!owner_) return;
    // A session that other code has already opened is kept, with its start time and events.
    if (!KAnalytics::currentSession()) {
        Debug::Log("KT: Starting Session Automatically");
        KAnalytics::StartSession();
    }
}

void KAnalyticsController::OnApplicationPause(bool paused) {
    if (!owner_) return;
    Debug::Log("KT: Application Pause Called !");
    if (paused) {
        Debug::Log("KT: Ending Session");
        KAnalytics::EndSession();
    } else {
        Debug::Log("KT: Starting Session");
        KAnalytics::StartSession();
    }
}

void KAnalyticsController::OnApplicationQuit() {
    if (!owner_) return;
    Debug::Log("KT: Ending Session Automatically");
    KAnalytics::EndSession();
}
