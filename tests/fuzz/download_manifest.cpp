// What the guide reads from its content server before it downloads anything:
// the project's file list (wrapped as the toolkit wraps it) and the manifest of
// the exhibition bundle. Whatever they say, a file they name lands inside the
// download folder, and an accepted bundle manifest names a plain path under
// the server's address.
#include <filesystem>

#include "FuzzSupport.h"
#include "app/downloads/ContentUpdate.h"
#include "app/state/KDownloads.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "toolkit/network/KNetwork.h"

using namespace platform;

namespace {

bool Below(const std::string& path, const std::string& folder) {
    auto p = std::filesystem::path(path).lexically_normal().string();
    return p.rfind(folder, 0) == 0 && p.size() > folder.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const std::string folder = fuzz::ScratchDir() + "/data";
    Application::SetPersistentDataPath(folder);
    const std::string text(fuzz::Text(data, size));

    if (auto list = Json::FromJson<app::KDownloads>(Kest::KNetwork::WrapJSON(text))) {
        for (const app::KDownload& d : list->data) {
            std::string why;
            auto local = Kest::KNetwork::SplitServerPath(d.filepath, &why);
            if (!local) {
                fuzz::Check(!why.empty(), "a refused server path says why");
                continue;
            }
            const std::string target = Kest::KNetwork::SaveLocation() + local->folder + "/" + local->file;
            fuzz::Check(Below(target, Kest::KNetwork::SaveLocation()), "a listed file lands inside the download folder");
        }
    }

    std::string why;
    if (auto m = app::ExhibitionManifest::Read(text, &why)) {
        fuzz::Check(m->version >= 1, "an accepted bundle has a version");
        fuzz::Check(m->sha256.size() == 64 && m->sha256.find_first_not_of("0123456789abcdef") == std::string::npos,
                    "an accepted bundle has a lower-case SHA-256");
        const std::string base = "http://127.0.0.1:3000/api/";
        const std::string url = Kest::KNetwork::UrlOf(base, m->filepath);
        fuzz::Check(url.rfind(base, 0) == 0 && url.find("/../") == std::string::npos && url.find("/./") == std::string::npos,
                    "a bundle's address stays under the server's");
    } else {
        fuzz::Check(!why.empty(), "a refused bundle manifest says why");
    }
    return 0;
}
