// What the network toolkit reads from a server: the network-check answer and the
// content fetch's answer (JSON), and stamped file names taken apart for the file
// updater. The input is "DOMAIN\nDIVIDER\nURL" for the names, and JSON as a whole.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "toolkit/network/KFileUpdater.h"
#include "toolkit/network/KNetworkStatus.h"

using namespace platform;

namespace {

// Whether a path, with its ".." folded, stays below the folder.
bool Below(const std::string& path, const std::string& folder) {
    auto p = std::filesystem::path(path).lexically_normal().string();
    return p.rfind(folder + "/", 0) == 0 || p == folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    Json::FromJson<Kest::KNetworkStatus>(text);
    Json::FromJson<Kest::NetworkResponse>(text);

    static const std::string folder = fuzz::ScratchDir() + "/data";
    Application::SetPersistentDataPath(folder);
    size_t a = text.find('\n');
    size_t b = a == std::string::npos ? std::string::npos : text.find('\n', a + 1);
    if (b == std::string::npos) return 0;
    const std::string domain = text.substr(0, a), divider = text.substr(a + 1, b - a - 1), url = text.substr(b + 1);
    KFileInfo info = KFileNameParser::ParseFile(url, domain, divider);
    KFileNameParser::ParseStamp(url.substr(0, 17));
    std::string why;
    if (KFileNameParser::IsSafe(info, &why)) {
        fuzz::Check(Below(info.downloadToLocation, folder), "a safe file lands inside the data folder");
        fuzz::Check(Path::IsPlainFileName(info.fileNameFull), "a safe file has a plain name");
    } else {
        fuzz::Check(!why.empty(), "an unsafe name says why");
    }
    return 0;
}
