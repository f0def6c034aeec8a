// Exhibition bundles unpacked into a folder, as a content update does: whatever
// the zip holds, nothing lands outside the folder, and a refused bundle leaves
// nothing behind.
#include <filesystem>
#include <set>

#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/services/resources/AssetBundle.h"
#include "platform/services/resources/Resources.h"

using namespace platform;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string root = fuzz::ScratchDir() + "/extract";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
    const std::string zip = root + "/bundle.zip";
    fuzz::Check(Files::WriteAllBytes(zip, data, size), "the input is written");
    const std::string folder = root + "/out";
    AssetBundle::ReadOptions options;
    options.maxBytes = 4 << 20;
    std::string why;
    const bool ok = AssetBundle::ExtractToFolder(zip, folder, options, &why);

    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.insert(e.path().filename().string());
    if (!ok) {
        fuzz::Check(!why.empty(), "a refusal says why");
        fuzz::Check(top == std::set<std::string>{"bundle.zip"}, "a refusal leaves nothing behind");
        return 0;
    }
    fuzz::Check(top == std::set<std::string>{"bundle.zip", "out"}, "nothing is written beside the folder");
    // Every file below it is a regular file (no links) reached by a plain relative name.
    uint64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        fuzz::Check(!it->is_symlink(), "no links are made");
        fuzz::Check(it->is_regular_file() || it->is_directory(), "only files and folders");
        const std::string rel = fs::relative(it->path(), folder).string();
        fuzz::Check(Resources::IsSafeRelativePath(rel), "names stay inside the folder");
        if (it->is_regular_file()) total += it->file_size();
    }
    fuzz::Check(total <= options.maxBytes, "no more than the cap is written");
    return 0;
}
