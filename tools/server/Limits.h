#pragma once

#include <cstddef>

namespace qmserver {

// What one request may carry. Generous for a survey or a day of sessions, small
// enough that one client cannot fill the disk or the memory.
struct Limits {
    size_t feedbackBytes = 256 * 1024;            // the whole form
    size_t answersPerSubmission = 500;
    size_t textChars = 4000;                      // a question or an answer, in bytes
    size_t nameChars = 200;                       // data source, ids, keys, file names
    size_t analyticsBytes = 32 * 1024 * 1024;     // the whole upload
    size_t uploadBytes = 64 * 1024 * 1024;        // --max-upload-mb
    size_t eventDataChars = 64 * 1024;
};

}  // namespace qmserver
