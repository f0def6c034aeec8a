#pragma once

// The feedback station's scenes by build index: apps/station/main.cpp puts each
// builder at its index, and the survey's screens load scenes by these names.
namespace app {

struct StationScene {
    static constexpr int StationSplash = 0;
    static constexpr int Survey = 1;
    static constexpr int Count = 2;
};

}  // namespace app
