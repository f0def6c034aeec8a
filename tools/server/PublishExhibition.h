#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qmserver {

struct Published {
    std::int64_t version = 0;
    std::filesystem::path path;
    std::size_t files = 0;
    std::uintmax_t size = 0;
    std::string sha256;
};

// Packs an exhibition's content folder (Trails/, Graphs/, the pictures...) into
// "<content>/<project>/exhibition-<version>.zip", the version one above the
// highest there. The zip is written under a hidden name and renamed when
// complete, so a guide asking meanwhile never gets half a file. Hidden names
// and links in the folder are left out. Throws with the reason.
Published PublishExhibition(const std::filesystem::path& source, const std::filesystem::path& contentDir,
                            std::int32_t projectId);

}  // namespace qmserver
