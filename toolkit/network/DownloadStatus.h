#pragma once

#include <cstdint>

namespace Kest {

// The result code of every network and download operation. The names appear in
// log and result texts, so they are spelled as they are.
enum class DownloadStatus : int32_t {
    LOCAL_SUCCESS = 0,
    LOCAL_EXISTS = 1,
    LOCAL_FAIL = 2,
    REMOTE_SUCCESS = 3,
    REMOTE_FAIL = 4,
    TEST_FAIL = 5,
    TEST_SUCCESS = 6,
};

// "REMOTE_SUCCESS", ...; the number in decimal for a value outside the list.
const char* ToString(DownloadStatus status);

}  // namespace Kest
