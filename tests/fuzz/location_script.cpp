// The simulated walk a deployment's settings name (seconds latitude longitude heading).
#include <cmath>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/services/device/Location.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto steps = platform::ParseLocationScript(text, "fuzz.txt");
    // Lets the first step have any finite time. Equal times pass, so 0, 5, 5 is in order and 5, 4
    // is not.
    double last = -INFINITY;
    for (const auto& s : steps) {
        fuzz::Check(std::isfinite(s.at) && std::isfinite(s.heading), "times and headings are numbers");
        // A NaN fails both comparisons, so latitude and longitude need no isfinite test of their
        // own.
        fuzz::Check(std::fabs(s.latitude) <= 90 && std::fabs(s.longitude) <= 180, "places are on the globe");
        fuzz::Check(s.at >= last, "steps keep time order");
        last = s.at;
    }
    return 0;
}
