// The content folder the museum's staff fill and the server lists for every
// guide: any tree of folders, files, links and names. What the scan lists is a
// regular file inside the folder, where its path says, and the lookup of one
// file by its path agrees with the scan.
#include <filesystem>
#include <set>

#include "FuzzSupport.h"
#include "tools/server/ContentIndex.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path scratch = fs::path(fuzz::ScratchDir()) / "scan";
    std::error_code ec;
    fs::remove_all(scratch, ec);
    const fs::path root = scratch / "content";
    fs::create_directories(root);
    fs::create_directories(scratch / "outside");
    { std::FILE* f = std::fopen((scratch / "outside" / "secret").c_str(), "w"); if (f) std::fclose(f); }
    // One entry a line: "f PATH", "d PATH" or "l PATH TARGET", paths below the folder.
    std::string_view text = fuzz::Text(data, size);
    int made = 0;
    while (!text.empty() && made < 24) {
        std::string_view line = text.substr(0, text.find('\n'));
        text = line.size() < text.size() ? text.substr(line.size() + 1) : std::string_view();
        if (line.size() < 3 || line[1] != ' ') continue;
        std::string_view rest = line.substr(2);
        std::string rel(rest.substr(0, rest.find(' ')));
        if (rel.empty() || rel.size() > 120 || rel.find("..") != std::string::npos || rel[0] == '/' ||
            rel.find('\0') != std::string::npos)
            continue;
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path(), ec);
        ++made;
        if (line[0] == 'f') {
            if (std::FILE* f = std::fopen(p.c_str(), "w")) {
                std::fputs(rel.c_str(), f);
                std::fclose(f);
            }
        } else if (line[0] == 'd') {
            fs::create_directories(p, ec);
        } else if (line[0] == 'l' && rest.size() > rel.size() + 1) {
            std::string target(rest.substr(rel.size() + 1));
            if (target == "OUT") target = (scratch / "outside" / "secret").string();
            if (target == "OUTDIR") target = (scratch / "outside").string();
            fs::create_symlink(target, p, ec);
        }
    }

    const qmserver::ContentScan scan = qmserver::ScanContent(root);
    const fs::path base = fs::canonical(root);
    std::set<std::pair<std::int32_t, std::string>> paths;
    for (const auto& f : scan.files) {
        fuzz::Check(fs::is_regular_file(f.path, ec), "a listed file is a regular file");
        const fs::path real = fs::canonical(f.path, ec);
        fuzz::Check(!ec && real.string().rfind(base.string() + "/", 0) == 0, "a listed file is inside the folder");
        fuzz::Check(f.filepath.find('/') != std::string::npos && f.filepath.find('/') == f.filepath.rfind('/'),
                    "a path is a folder and a name");
        fuzz::Check(paths.insert({f.projectId, f.filepath}).second, "each path once per project");
        const std::string folder = f.filepath.substr(0, f.filepath.find('/'));
        const std::string name = f.filepath.substr(f.filepath.find('/') + 1);
        auto found = qmserver::FindContentFile(root, folder, name);
        fuzz::Check(found.has_value(), "a listed file is found by its path");
        fuzz::Check(found->path == f.path && found->projectId == f.projectId, "the lookup agrees with the scan");
    }
    return 0;
}
