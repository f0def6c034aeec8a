// Every JSON record the guide reads from outside: the progress file (through the
// store, as a launch reads it), the trail texts, the graphs, the map, the
// deployment settings and the feedback questions.
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "app/feedback/FeedbackData.h"
#include "app/scenes/MapLayout.h"
#include "app/selfie/SelfieSettings.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/TrailData.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Settings.h"
#include "toolkit/analytics/KAnalyticsDataController.h"
#include "toolkit/graph/KGraph.h"
#include "app/content/Records.h"
#include "app/content/ValueReader.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Binary mode and truncation leave exactly these bytes in the file, which the byte-for-byte
// comparison in ProgressFile relies on. The temporary stream closes at the end of the statement,
// so the data is flushed before a reader opens the file.
void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A failed read gives a marker rather than an empty string, which would pass for a correct copy of
// an empty input.
std::string ReadFile(const fs::path& p) { return Files::ReadAllText(p.string()).value_or("<unreadable>"); }

// What is written reads back as the same record.
template <class T> void RoundTrips(const T& value, const char* what) {
    // Compares the two written texts, not the records, so T needs no equality operator.
    std::string text = Json::ToJson(value);
    std::string error;
    auto back = Json::FromJson<T>(text, &error);
    fuzz::Check(back.has_value(), what);
    fuzz::Check(Json::ToJson(*back) == text, what);
}

// A launch with this progress file: it is read, or kept aside byte for byte and
// a new record written; either way the file then holds what the store holds.
void ProgressFile(std::string_view text) {
    const fs::path dir = fs::path(fuzz::ScratchDir()) / "data";
    std::error_code ec;
    // Copies set aside for an earlier input must go first, or the count below would include them.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / app::Data_Controller::FileName;
    WriteFile(file, text);
    Application::SetPersistentDataPath(dir.string());
    // Reset once the file and the data path are in place, so that the next Data() call reads this
    // input and not the record held from the last one.
    app::Data_Controller::ResetForTests();
    std::string held = Json::ToJson(app::AppData::Data());

    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("UserProgress.json.corrupt-", 0) != 0) continue;
        ++aside;
        fuzz::Check(ReadFile(e.path()) == text, "a damaged progress file is kept aside unchanged");
    }
    // With nothing set aside, the file is not compared with the store yet: an accepted text may be
    // spaced differently from what the store writes.
    if (aside) fuzz::Check(ReadFile(file) == held, "a fresh progress file is written");
    fuzz::Check(aside <= 1, "one damaged file, one copy");

    // Saving, dropping the held record and asking again forces the comparison through the disk.
    app::AppData::SaveData();
    app::Data_Controller::ResetForTests();
    fuzz::Check(Json::ToJson(app::AppData::Data()) == held, "the saved progress reads back the same");
    app::Data_Controller::ResetForTests();
}

// The usage recorder's files, from the data folder the progress file used.
void AnalyticsFile(std::string_view text) {
    const fs::path dir = fs::path(fuzz::ScratchDir()) / "data";
    WriteFile(dir / KAnalyticsDataController::FileName, text);
    bool damaged = false;
    auto data = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::FileName, &damaged);
    // Exactly one must be true: a record and no damage, or damage and no record. The file was just
    // written, so a missing file is no third case.
    fuzz::Check(data.has_value() != damaged, "a file there is read or called damaged");
    if (data) RoundTrips(*data, "the usage record reads back the same");
}

template <class Trail> void TrailText(std::string_view text, const char* name) {
    // ReadTrail gives a Trail whatever the text, so what it returns for bad input has to
    // round-trip too.
    Trail trail = app::ReadTrail<Trail>(text, name);
    RoundTrips(trail, "a trail reads back the same");
}

void SettingsFile(std::string_view text) {
    const fs::path dir = fs::path(fuzz::ScratchDir()) / "content";
    fs::create_directories(dir);
    WriteFile(dir / "settings.json", text);
    RoundTrips(app::SelfieSettings::Load(dir.string()), "the selfie settings read back the same");
}

void CheckedValues(std::string_view text) {
    Json::Document doc;
    // Text that is not JSON ends here; otherwise both readers below walk the same parsed document.
    if (!doc.Parse(text, nullptr)) return;
    contentcheck::FeedbackData questions;
    contentcheck::ValueReader(false).Read(doc.root(), questions, "");
    RoundTrips(questions, "the questions read back the same");
    contentcheck::DeploymentSettings settings;
    contentcheck::ValueReader(true).Read(doc.root(), settings, "");
}

}  // namespace

// ProgressFile must run before AnalyticsFile, which writes into the data folder it creates and
// relies on the data path it sets. The other steps only share the input text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    ProgressFile(text);
    AnalyticsFile(text);
    app::FeedbackData survey;
    if (Json::FromJsonOverwrite(text, survey)) RoundTrips(survey, "the survey questions read back the same");
    TrailText<app::AV9Data>(text, "AV9");
    TrailText<app::AV10Data>(text, "AV10");
    TrailText<app::AV11Data>(text, "AV11");
    Kest::KGraph graph;
    graph.LoadFromJson(text, nullptr);
    app::MapLayout map;
    if (Json::FromJsonOverwrite(text, map)) RoundTrips(map, "the map reads back the same");
    SettingsFile(text);
    CheckedValues(text);
    return 0;
}
