// Saving the progress record: AppData::SaveData (our JSON writer, then an
// atomic write with fsync and rename) on a large record, next to a baseline
// measured in the same run that serialises the same record with nlohmann-json
// and writes it just as durably (temporary file, flush, rename, folder flush);
// and the serialising alone against nlohmann-json's dump. Each measured
// benchmark reports its time as a multiple of its baseline in "ratio_to_nlohmann".
// The baselines dump a tree built once, before the timed loop: building it is
// not serialising, and counting it would flatter our writer.
//
// nlohmann-json is included here only as the measuring stick; the app and the
// toolkit reach JSON through platform/Json.h.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

using namespace app;
using Clock = std::chrono::steady_clock;

namespace {

// The same record as nlohmann-json sees it, built from the record's field list
// so both sides serialise exactly the same keys in the same order.
nlohmann::ordered_json ToNlohmann(const auto& value);

struct NlohmannFields {
    nlohmann::ordered_json& object;
    template <class V> void operator()(const char* name, V& v) { object[name] = ToNlohmann(v); }
};

nlohmann::ordered_json ToNlohmann(const auto& value) {
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (platform::Json::detail::IsShared<T>::value) {
        return value ? ToNlohmann(*value) : ToNlohmann(typename T::element_type{});
    } else if constexpr (platform::Json::detail::IsVector<T>::value) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& e : value) array.push_back(ToNlohmann(e));
        return array;
    } else {
        auto object = nlohmann::ordered_json::object();
        NlohmannFields f{object};
        const_cast<T&>(value).Fields(f);
        return object;
    }
}

AppData LargeRecord() {
    AppData data;
    data.firstRunFlags.firstRun = false;
    for (int i = 0; i < 10; ++i) data.av9Unlockables.data.push_back({"Audio panel " + std::to_string(i), i * 3, i % 2 == 0});
    for (int i = 0; i < 24; ++i) data.av10Unlockables.data.push_back({"Panel " + std::to_string(i), i, i % 3 == 0});
    for (int i = 0; i < 8; ++i) data.av11Unlockables.data.push_back({"Sticker " + std::to_string(i), i * 3, i < 4});
    data.selectedAV9Audio = std::make_shared<AudioDataAV9>();
    data.selectedAV9Audio->title = "The Fulling Mill on the Quill";
    data.selectedAV9Audio->tapestry_info = std::string(400, 'w');
    data.selectedAV9Audio->zoomPivot = {0.32f, 0.48f};
    for (int i = 0; i < 500; ++i)
        data.downloads.data.push_back({"Asset " + std::to_string(i), "assets/panel_" + std::to_string(i) + ".png", "image",
                                       2, i % 2 == 0, i % 2 == 0 ? "/data/cloud_assets/assets/panel_" + std::to_string(i) + ".png" : "",
                                       "2024-05-01T10:00:00.000000Z"});
    for (int i = 0; i < 100; ++i)
        data.dataResults.data.push_back({i, "How much did you enjoy panel " + std::to_string(i) + "?", "Very much"});
    data.dataResults.data_source = "guide";
    return data;
}

std::string BenchFolder() {
    static std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qm-bench-state-XXXXXX").string();
        const char* made = mkdtemp(tmpl.data());
        std::string path = made ? made : tmpl;
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(BenchFolder(), ec); });
        return path;
    }();
    return folder;
}

double g_saveBaselineNs = 0;
double g_serialiseBaselineNs = 0;

double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

// The durable write the save does, by hand, of nlohmann's text.
bool DurableWrite(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) return false;
    int dfd = ::open(BenchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    ::fsync(dfd);
    ::close(dfd);
    return true;
}

void BM_Baseline_NlohmannDumpAndDurableWrite(benchmark::State& state) {
    const nlohmann::ordered_json tree = ToNlohmann(LargeRecord());
    const std::string path = BenchFolder() + "/Baseline.json";
    size_t bytes = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        std::string text = tree.dump();
        if (!DurableWrite(path, text)) {
            state.SkipWithError("baseline write failed");
            break;
        }
        bytes = text.size();
    }
    g_saveBaselineNs = NsPerIteration(start, state);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_AppData_SaveData(benchmark::State& state) {
    platform::Debug::SetPrintEnabled(false);
    platform::Application::SetPersistentDataPath(BenchFolder());
    Data_Controller::ResetForTests();
    AppData::Data() = LargeRecord();
    auto start = Clock::now();
    for (auto _ : state)
        if (!AppData::SaveData()) {
            state.SkipWithError("save failed");
            break;
        }
    double ns = NsPerIteration(start, state);
    state.counters["bytes"] = static_cast<double>(platform::Files::ReadAllText(Data_Controller::FilePath()).value_or("").size());
    if (g_saveBaselineNs > 0) state.counters["ratio_to_nlohmann"] = ns / g_saveBaselineNs;
}

// The serialising halves alone, to tell the JSON cost from the cost of a durable write.
void BM_Baseline_NlohmannDump(benchmark::State& state) {
    const nlohmann::ordered_json tree = ToNlohmann(LargeRecord());
    auto start = Clock::now();
    for (auto _ : state) {
        std::string text = tree.dump();
        benchmark::DoNotOptimize(text.data());
    }
    g_serialiseBaselineNs = NsPerIteration(start, state);
}

void BM_Json_ToJson(benchmark::State& state) {
    const AppData record = LargeRecord();
    auto start = Clock::now();
    for (auto _ : state) {
        std::string text = platform::Json::ToJson(record);
        benchmark::DoNotOptimize(text.data());
    }
    double ns = NsPerIteration(start, state);
    if (g_serialiseBaselineNs > 0) state.counters["ratio_to_nlohmann"] = ns / g_serialiseBaselineNs;
}

// Registered in pairs, baseline first: each ratio uses the baseline just measured.
BENCHMARK(BM_Baseline_NlohmannDumpAndDurableWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppData_SaveData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_NlohmannDump)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Json_ToJson)->Unit(benchmark::kMicrosecond);

}  // namespace
