#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmserver {

// One file the guides may download: a record of the project's manifest.
struct ContentFile {
    std::string filename;   // display name: the file's name, or its filepath where two share a name
    std::string filepath;   // "folder/name": the path under the API base, and the guide's folder and file
    std::string filetype;   // media type from the extension
    std::int32_t projectId = 0;
    std::string updatedAt;  // the file's last change, UTC
    std::filesystem::path path;
    std::uintmax_t size = 0;
};

// The content folder the staff fills: one folder per project named by its id,
// in it one folder per kind of file, in those the files:
//   content/7/videos/intro.mp4  ->  project 7, filepath "videos/intro.mp4"
// Hidden names (starting with ".") are left out, as are files in the wrong
// place; `problems` says which and why.
struct ContentScan {
    std::vector<ContentFile> files;  // by project, then filepath
    std::vector<std::int32_t> projects;
    std::vector<std::string> problems;

    std::vector<ContentFile> Project(std::int32_t id) const;
};

ContentScan ScanContent(const std::filesystem::path& root);

// The one file a manifest lists as "folder/name", by the same rules as the
// scan but without reading every folder: a guide downloading thousands of
// files must not make the server list them all for each one.
std::optional<ContentFile> FindContentFile(const std::filesystem::path& root, const std::string& folder,
                                           const std::string& name);

// "video/mp4" for "intro.mp4"; "application/octet-stream" when unknown.
std::string MediaTypeOf(const std::string& fileName);

// A decimal 32-bit project id, as in the manifest path.
std::optional<std::int32_t> ParseProjectId(const std::string& text);

}  // namespace qmserver
