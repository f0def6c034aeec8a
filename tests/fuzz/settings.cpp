// The deployment settings file as every part of the guide reads it: a damaged
// file gives the defaults, and what reads writes back to the same record.
#include "FuzzSupport.h"
#include "app/downloads/ContentUpdate.h"
#include "app/feedback/FeedbackSettings.h"
#include "app/selfie/SelfieSettings.h"
#include "app/state/ContentLimits.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Settings.h"
#include "toolkit/analytics/AnalyticsSettings.h"
#include "toolkit/network/KNetworkSettings.h"

using namespace platform;

namespace {

template <class T>
void Read(const std::string& folder) {
    T read = Settings::Load<T>("Fuzz", folder);
    // What was read is a record like any other: written and read again, it is the same.
    const std::string json = Json::ToJson(read);
    T again;
    std::string error;
    fuzz::Check(Json::FromJsonOverwrite(json, again, &error), "what was read writes back readably");
    fuzz::Check(Json::ToJson(again) == json, "and reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string folder = fuzz::ScratchDir();
    fuzz::Check(Files::WriteAllBytes(Settings::FilePath(folder), data, size), "the input is written");
    Read<Kest::KNetworkSettings>(folder);
    Read<app::FeedbackSettings>(folder);
    Read<app::SelfieSettings>(folder);
    Read<app::ContentLimits>(folder);
    Read<app::ContentUpdateSettings>(folder);
    Read<AnalyticsSettings>(folder);
    return 0;
}
