#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/server/Database.h"
#include "tools/server/Limits.h"
#include "tools/server/Routes.h"

namespace qmserver {

// A file sent to "upload": the part "data_file" and the optional texts
// "filename", "project_id" and "filetype".
struct Upload {
    std::unique_ptr<TempFile> file;  // the bytes, waiting on disk
    std::optional<std::string> filename, filetype;
    std::optional<std::int32_t> projectId;
    std::string sha256;
};

// The form's parts as one hash, the same whatever boundary a repeat is sent with.
std::string UploadRequestHash(const std::map<std::string, FormPart>& parts);
// Takes the file out of `parts` (read with "data_file" to a file).
Upload ParseUpload(std::map<std::string, FormPart>& parts, const Limits& limits);
std::int64_t StoreUpload(Connection& c, const Upload& u, const std::string& receivedAt);

}  // namespace qmserver
