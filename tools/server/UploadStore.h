#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tools/server/Database.h"
#include "tools/server/Limits.h"
#include "tools/server/Routes.h"

namespace qmserver {

// A file sent to "upload": the part "data_file" and the optional texts
// "filename", "project_id" and "filetype".
struct Upload {
    std::string content;
    std::optional<std::string> filename, filetype;
    std::optional<std::int32_t> projectId;
    std::string sha256;
};

// Takes the file's bytes out of `parts`: an upload is held once, not twice.
Upload ParseUpload(std::map<std::string, FormPart>& parts, const Limits& limits);
std::int64_t StoreUpload(Connection& c, const Upload& u, const std::string& receivedAt);

}  // namespace qmserver
