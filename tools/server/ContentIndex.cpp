/*
 * Reads the staff's content folder and turns it into manifest records, single-file lookups and
 * exhibition bundles, going to disk on every call. ScanContent walks projects, folders and files
 * in name order, gathers complaints as text, and settles folder clashes only after the walk,
 * because a later project may claim a folder that is already listed. FindContentFile applies the
 * same name and link rules to one file without listing the others. FindExhibitionBundle looks only
 * at the zips directly inside one project folder. The two lookups return paths with links
 * resolved, while the scan's records keep the path as listed.
 */
#include "tools/server/ContentIndex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "tools/server/Clock.h"
#include "tools/server/Text.h"

namespace qmserver {
namespace fs = std::filesystem;

std::optional<std::int32_t> ParseProjectId(const std::string& text) {
    // Eleven characters is the length of "-2147483648", the longest id without leading zeros.
    // Leading zeros are accepted within that length, so "007" reads as 7.
    if (text.empty() || text.size() > 11) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-' && text.size() > 1))
            return std::nullopt;
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Length and digits alone let "2147483648" through; from_chars reports it as out of range, and
    // the id is refused rather than wrapped.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string MediaTypeOf(const std::string& fileName) {
    static const std::map<std::string, std::string> types = {
        {".png", "image/png"},       {".jpg", "image/jpeg"},         {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".webp", "image/webp"},        {".svg", "image/svg+xml"},
        {".mp4", "video/mp4"},       {".webm", "video/webm"},        {".mov", "video/quicktime"},
        {".mp3", "audio/mpeg"},      {".ogg", "audio/ogg"},          {".wav", "audio/wav"},
        {".json", "application/json"}, {".txt", "text/plain"},       {".zip", "application/zip"},
        {".pdf", "application/pdf"},
    };
    // Only the last extension counts, so "a.tar.zip" is a zip. A name that is nothing but ".png"
    // has no extension for std::filesystem and falls to the default type.
    std::string ext = fs::path(fileName).extension().string();
    // The cast to unsigned char matters for UTF-8 names: tolower is undefined for the negative
    // values that bytes above 127 have where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

namespace {

// An empty name counts as hidden, and the dot test also covers "." and "..".
bool Hidden(const std::string& name) { return name.empty() || name[0] == '.'; }

// A name the guide can use as one piece of a path.
bool PlainName(const std::string& name) {
    return IsPlainText(name) && name.find_first_of("\\\t\r\n") == std::string::npos && name != "." &&
           name != "..";
}

std::string Shown(const fs::path& p) { return p.string(); }

}  // namespace

// Copies the records in scan order. An empty result means either an unknown project or one without
// files; `projects` tells the two apart.
std::vector<ContentFile> ContentScan::Project(std::int32_t id) const {
    std::vector<ContentFile> out;
    for (const auto& f : files)
        if (f.projectId == id) out.push_back(f);
    return out;
}

namespace {
// The file itself, links resolved, when it is a regular file inside the folder
// `realRoot` (itself resolved): a link that leads out of it is not followed.
std::optional<fs::path> InsideRoot(const fs::path& realRoot, const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(fs::symlink_status(real, ec)) || ec) return std::nullopt;
    auto [r, p] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    if (r != realRoot.end()) return std::nullopt;
    return real;
}

fs::path RealRoot(const fs::path& root) {
    std::error_code ec;
    fs::path real = fs::canonical(root, ec);
    return ec ? fs::path() : real;
}
}  // namespace

std::optional<fs::path> RegularFileInside(const fs::path& root, const fs::path& path) {
    fs::path realRoot = RealRoot(root);
    // An empty path has no parts to differ, so InsideRoot would take any regular file as being
    // inside it. A root that cannot be resolved has to stop here.
    if (realRoot.empty()) return std::nullopt;
    return InsideRoot(realRoot, path);
}

ContentScan ScanContent(const fs::path& root) {
    ContentScan scan;
    std::error_code ec;
    // A missing or unset folder gives an empty scan, not an error.
    if (root.empty() || !fs::is_directory(root, ec)) return scan;
    const fs::path realRoot = RealRoot(root);
    // Directory iteration has no defined order, so the entries are sorted to keep the manifest and
    // the problem list the same from scan to scan. Names compare as text, which puts project "10"
    // before project "7". A listing that fails midway returns what it had read so far.
    auto sorted = [](const fs::path& dir, std::error_code& e) {
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) entries.push_back(*it);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        return entries;
    };
    // The guide downloads by "folder/name" alone, so a folder name belongs to one project.
    std::map<std::string, std::int32_t> folderOwner;
    std::map<std::string, std::vector<std::int32_t>> clashes;
    for (const auto& projectEntry : sorted(root, ec)) {
        std::string projectName = projectEntry.path().filename().string();
        if (Hidden(projectName)) continue;
        if (!projectEntry.is_directory(ec)) {
            scan.problems.push_back(Shown(projectEntry.path()) + ": not in a project folder (content/<project id>/<folder>/<file>)");
            continue;
        }
        auto id = ParseProjectId(projectName);
        if (!id) {
            scan.problems.push_back(Shown(projectEntry.path()) + ": a project folder is named by its id, a whole number");
            continue;
        }
        // Recorded before its folders are read, so a project with nothing to serve still counts as
        // existing.
        scan.projects.push_back(*id);
        std::error_code e2;
        for (const auto& folderEntry : sorted(projectEntry.path(), e2)) {
            std::string folder = folderEntry.path().filename().string();
            if (Hidden(folder)) continue;
            if (!folderEntry.is_directory(e2)) {
                if (ExhibitionBundleVersion(folder)) continue;  // published on its own address
                scan.problems.push_back(Shown(folderEntry.path()) + ": files go in a folder inside the project folder");
                continue;
            }
            if (!PlainName(folder)) {
                scan.problems.push_back(Shown(folderEntry.path()) + ": the folder's name is not plain UTF-8 text");
                continue;
            }
            // emplace leaves an existing owner in place, so the first project in name order keeps
            // the folder and later ones only go into `clashes`; their files are not read.
            auto [owner, fresh] = folderOwner.emplace(folder, *id);
            if (!fresh) {
                clashes[folder].push_back(*id);
                continue;
            }
            std::error_code e3;
            for (const auto& fileEntry : sorted(folderEntry.path(), e3)) {
                std::string name = fileEntry.path().filename().string();
                if (Hidden(name)) continue;
                if (!fileEntry.is_regular_file(e3)) {
                    scan.problems.push_back(Shown(fileEntry.path()) + ": folders inside a folder are not served");
                    continue;
                }
                if (!PlainName(name)) {
                    scan.problems.push_back(Shown(fileEntry.path()) + ": the file's name is not plain UTF-8 text");
                    continue;
                }
                if (!InsideRoot(realRoot, fileEntry.path())) {
                    scan.problems.push_back(Shown(fileEntry.path()) + ": a link out of the content folder is not served");
                    continue;
                }
                ContentFile f;
                f.filename = name;
                f.filepath = folder + "/" + name;
                f.filetype = MediaTypeOf(name);
                f.projectId = *id;
                f.path = fileEntry.path();
                f.size = fileEntry.file_size(e3);
                auto changed = fileEntry.last_write_time(e3);
                // The file clock may count from another epoch than the system clock, so the time
                // is converted before it is formatted.
                f.updatedAt = FormatUtc(std::chrono::file_clock::to_sys(changed));
                scan.files.push_back(std::move(f));
            }
        }
    }
    // The first owner's files were listed before the clash showed, so they are taken out here.
    // With "videos" in projects 10 and 7, the message names "10, 7" and every "videos/" record
    // goes. The slash in the prefix keeps "videos2/a.mp4" in the list.
    for (const auto& [folder, others] : clashes) {
        std::int32_t first = folderOwner[folder];
        std::string list = std::to_string(first);
        for (auto o : others) list += ", " + std::to_string(o);
        scan.problems.push_back("folder '" + folder + "' is in projects " + list +
                                "; a folder name may belong to one project only, so none of them is served");
        const std::string prefix = folder + "/";
        std::erase_if(scan.files, [&prefix](const ContentFile& f) { return f.filepath.starts_with(prefix); });
    }
    // Two files of one name in one project: the name alone would not say which.
    std::map<std::pair<std::int32_t, std::string>, int> names;
    // Counting has to finish before any name changes, or the second of two equal names would look
    // unique. It also comes after the clashes are removed, so files no longer listed do not
    // lengthen the names of others. With "videos/intro.mp4" and "extra/intro.mp4" in one project,
    // both records show their filepath.
    for (const auto& f : scan.files) ++names[{f.projectId, f.filename}];
    for (auto& f : scan.files)
        if (names[{f.projectId, f.filename}] > 1) f.filename = f.filepath;
    return scan;
}

std::optional<std::int64_t> ExhibitionBundleVersion(const std::string& fileName) {
    static const std::string prefix = "exhibition-", suffix = ".zip";
    // Prefix and suffix take 15 characters together, so a longer name has at least one character
    // between them and digits[0] exists. "exhibition-2.zip" has 16 and leaves "2".
    if (fileName.size() <= prefix.size() + suffix.size() || !fileName.starts_with(prefix) || !fileName.ends_with(suffix))
        return std::nullopt;
    std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    // Eighteen digits always fit in 64 bits, so stoll below cannot overflow. Refusing a leading
    // zero rules out version 0 and gives each version a single spelling.
    if (digits.size() > 18 || digits[0] == '0') return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoll(digits);
}

std::optional<ExhibitionBundle> FindExhibitionBundle(const fs::path& root, std::int32_t projectId) {
    if (root.empty()) return std::nullopt;
    const fs::path dir = root / std::to_string(projectId);
    const fs::path realRoot = RealRoot(root);
    std::optional<ExhibitionBundle> best;
    std::error_code ec;
    // A project folder that is missing or cannot be opened sets `ec`, the loop does not run, and
    // the result is none.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        auto version = ExhibitionBundleVersion(name);
        std::error_code e2;
        // Versions compare as numbers, so 10 beats 2 although it sorts first as text. Names and
        // versions that cannot win are dropped before their links are resolved.
        if (!version || !it->is_regular_file(e2) || (best && best->version >= *version)) continue;
        auto real = InsideRoot(realRoot, it->path());
        if (!real) continue;
        ExhibitionBundle b;
        b.projectId = projectId;
        b.version = *version;
        b.fileName = name;
        b.path = *real;
        b.size = it->file_size(e2);
        b.changed = it->last_write_time(e2);
        // `best` is replaced only after this check, so a candidate dropped here leaves the earlier
        // choice standing.
        if (e2) continue;
        b.updatedAt = FormatUtc(std::chrono::file_clock::to_sys(b.changed));
        best = std::move(b);
    }
    return best;
}

std::optional<ContentFile> FindContentFile(const fs::path& root, const std::string& folder, const std::string& name) {
    // The names are checked before they become part of a path, so a refused one costs no disk
    // access.
    if (root.empty() || Hidden(folder) || Hidden(name) || !PlainName(folder) || !PlainName(name)) return std::nullopt;
    std::error_code ec;
    std::optional<std::int32_t> owner;
    fs::path ownerDir;
    // Counts the projects that have the folder, whether or not the file is in it. If 7 and 9 both
    // have "videos", a file found only in 7 is still not served, which matches the scan's clash
    // rule. The work grows with the number of projects, not of files.
    int owners = 0;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string projectName = it->path().filename().string();
        auto id = ParseProjectId(projectName);
        std::error_code e2;
        if (Hidden(projectName) || !id || !it->is_directory(e2)) continue;
        if (fs::is_directory(it->path() / folder, e2)) {
            owner = id;
            ownerDir = it->path();
            ++owners;
        }
    }
    if (owners != 1) return std::nullopt;  // a folder in two projects is served by neither
    auto real = InsideRoot(RealRoot(root), ownerDir / folder / name);
    if (!real) return std::nullopt;
    const fs::path& path = *real;
    ContentFile f;
    // This is the plain name even where the scan would show the filepath, since other files are
    // not looked at here.
    f.filename = name;
    f.filepath = folder + "/" + name;
    // The type follows the name asked for, not the target of a link.
    f.filetype = MediaTypeOf(name);
    f.projectId = *owner;
    f.path = path;
    f.size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    f.updatedAt = FormatUtc(std::chrono::file_clock::to_sys(fs::last_write_time(path, ec)));
    return f;
}

}  // namespace qmserver
