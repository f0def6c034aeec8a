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

// `path` with its links resolved, when that is a regular file inside `root`;
// none for anything else, a link leading out of the folder among them.
std::optional<std::filesystem::path> RegularFileInside(const std::filesystem::path& root,
                                                       const std::filesystem::path& path);

// The one file a manifest lists as "folder/name", by the same rules as the
// scan but without reading every folder: a guide downloading thousands of
// files must not make the server list them all for each one.
std::optional<ContentFile> FindContentFile(const std::filesystem::path& root, const std::string& folder,
                                           const std::string& name);

// The exhibition itself as one zip for the guides to switch to, put by staff in
// the project folder as "exhibition-<version>.zip" (content/7/exhibition-2.zip).
// The highest version there is the one published.
struct ExhibitionBundle {
    std::int32_t projectId = 0;
    std::int64_t version = 0;
    std::string fileName;   // "exhibition-2.zip"
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    std::string updatedAt;
};

// The version an "exhibition-<version>.zip" name carries (1 or more), else none.
std::optional<std::int64_t> ExhibitionBundleVersion(const std::string& fileName);
std::optional<ExhibitionBundle> FindExhibitionBundle(const std::filesystem::path& root, std::int32_t projectId);

// "video/mp4" for "intro.mp4"; "application/octet-stream" when unknown.
std::string MediaTypeOf(const std::string& fileName);

// A decimal 32-bit project id, as in the manifest path.
std::optional<std::int32_t> ParseProjectId(const std::string& text);

}  // namespace qmserver
