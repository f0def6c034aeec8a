#pragma once

#include <cstdint>

namespace app {

// The trails, and the pages the main scene can reopen. Stored as its integer
// value in the progress file; `NULL_` is the stored -1 ("no page"), named so
// because NULL is a macro.
enum class AVType : int32_t {
    AV9 = 0,          // the audio trail
    AV10 = 1,         // the panel trail
    AV11 = 2,         // the kids' trail
    Collectable = 3,  // the kids' trail collectables page (a return page only)
    NULL_ = -1,       // no page
};

}  // namespace app
