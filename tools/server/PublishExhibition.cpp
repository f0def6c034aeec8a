/*
 * Packs a content folder into the next numbered zip of a project. It checks the source, picks the
 * version, collects a sorted file list, lets libzip write under a temporary name, renames the
 * result, and describes it in the returned Published. Failures throw; those met while the archive
 * is open go through `fail`, which also removes the temporary file.
 */
#include "tools/server/PublishExhibition.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tools/server/ContentIndex.h"
#include "tools/server/Text.h"

namespace qmserver {
namespace fs = std::filesystem;

Published PublishExhibition(const fs::path& source, const fs::path& contentDir, std::int32_t projectId) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) throw std::runtime_error("no folder " + source.string());
    if (!fs::is_directory(source / "Trails", ec))
        throw std::runtime_error(source.string() + " has no Trails/ folder: not an exhibition's content folder");
    const fs::path project = contentDir / std::to_string(projectId);
    fs::create_directories(project, ec);
    if (ec) throw std::runtime_error("cannot make " + project.string() + ": " + ec.message());

    Published out;
    auto current = FindExhibitionBundle(contentDir, projectId);
    // If 4 is the version found, exhibition-5.zip is written by way of .exhibition-5.zip.part; if
    // none is found, numbering starts at 1.
    out.version = current ? current->version + 1 : 1;
    out.path = project / ("exhibition-" + std::to_string(out.version) + ".zip");
    const fs::path part = project / (".exhibition-" + std::to_string(out.version) + ".zip.part");
    fs::remove(part, ec);

    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(source, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') {
            // Skipping the folder's own entry is not enough: the walk would still go into it and
            // pack its contents.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink() || !it->is_regular_file()) continue;
        files.push_back(fs::relative(it->path(), source));
    }
    if (ec) throw std::runtime_error("cannot read " + source.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());

    int code = 0;
    zip_t* z = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) throw std::runtime_error("cannot write " + part.string());
    auto fail = [&](const std::string& why) {
        zip_discard(z);
        fs::remove(part, ec);
        throw std::runtime_error(why);
    };
    for (const fs::path& rel : files) {
        const std::string full = (source / rel).string();
        zip_source_t* src = zip_source_file(z, full.c_str(), 0, -1);
        if (!src) fail("cannot read " + full + ": " + zip_strerror(z));
        // A successful add passes `src` to the archive; only a refused one leaves it to be freed
        // here.
        if (zip_file_add(z, rel.generic_string().c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            fail("cannot add " + full + ": " + zip_strerror(z));
        }
    }
    // libzip reads the files and writes the zip at this point, so the sources must stay in place
    // until now. A failed close leaves the archive open, and `fail` can still discard it.
    if (zip_close(z) != 0) {
        std::string why = zip_strerror(z);
        fail("cannot finish " + part.string() + ": " + why);
    }
    fs::rename(part, out.path, ec);
    if (ec) throw std::runtime_error("cannot move " + part.string() + " to " + out.path.string() + ": " + ec.message());
    out.files = files.size();
    out.size = fs::file_size(out.path, ec);
    out.sha256 = platform::Sha256OfFile(out.path.string()).value_or("");
    return out;
}

}  // namespace qmserver
