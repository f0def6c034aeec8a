// The trail texts as the trail list reads them from the content folder: through
// the file reader and with the guide's size limit. A text over the limit gives an
// empty trail; one that reads is the same record when written and read again.
#include "FuzzSupport.h"
#include "app/state/ContentLimits.h"
#include "app/state/TrailData.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using namespace platform;

namespace {

template <class Trail>
void Read(const std::string& text, const app::ContentLimits& limits) {
    Trail trail = app::ReadTrail<Trail>(text, "fuzz", limits);
    if (text.size() > static_cast<size_t>(limits.maxContentTextBytes)) {
        fuzz::Check(trail.tapestryData.data.empty() && trail.trailName.empty(), "a text over the limit is not read");
        return;
    }
    for (const auto& panel : trail.tapestryData.data) fuzz::Check(panel != nullptr, "every panel is a record");
    const std::string json = Json::ToJson(trail);
    Trail again = app::ReadTrail<Trail>(json, "fuzz", {});
    fuzz::Check(Json::ToJson(again) == json, "a trail read writes back and reads the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    app::ContentLimits limits;
    limits.maxContentTextBytes = 16 * 1024;
    const std::string path = fuzz::ScratchDir() + "/AV9.json";
    fuzz::Check(Files::WriteAllBytes(path, data, size), "the input is written");
    std::string why;
    auto text = Files::ReadAllText(path, &why, static_cast<uint64_t>(limits.maxContentTextBytes));
    if (!text) {
        fuzz::Check(size > static_cast<size_t>(limits.maxContentTextBytes), "only a text over the limit is refused");
        fuzz::Check(why.find(path) != std::string::npos, "naming its file");
        // The trail reader holds the same line for a text that reached it whole.
        Read<app::AV9Data>(fuzz::Text(data, size).data() ? std::string(fuzz::Text(data, size)) : std::string(), limits);
        return 0;
    }
    Read<app::AV9Data>(*text, limits);
    Read<app::AV10Data>(*text, limits);
    Read<app::AV11Data>(*text, limits);
    return 0;
}
