// The feedback outbox's entries as a restart finds them: any file name and any
// content. Entries come back in their numbers' order, a damaged one is set aside,
// and the next submission is numbered after every entry there and read back.
#include <filesystem>

#include "FuzzSupport.h"
#include "app/feedback/FeedbackOutbox.h"
#include "platform/core/Files.h"

using namespace platform;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string folder = fuzz::ScratchDir() + "/outbox";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    // "name\ncontent" pieces split by a NUL: several entries at once.
    std::string_view rest = fuzz::Text(data, size);
    for (int n = 0; !rest.empty() && n < 8; ++n) {
        std::string_view piece = rest.substr(0, rest.find('\0'));
        rest = piece.size() < rest.size() ? rest.substr(piece.size() + 1) : std::string_view();
        const size_t nl = piece.find('\n');
        std::string name(piece.substr(0, nl));
        std::string content(nl == std::string_view::npos ? std::string_view() : piece.substr(nl + 1));
        if (!Path::IsPlainFileName(name) || name.size() > 200) continue;
        Files::WriteAllText(Path::Combine(folder, name), content);
    }
    app::FeedbackOutbox outbox(folder);
    auto pending = outbox.Pending();
    uint64_t last = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        fuzz::Check(!pending[i].entry.id.empty() && !pending[i].entry.payload.empty(), "entries have an id and a payload");
        fuzz::Check(Path::GetDirectoryName(pending[i].path) == folder, "entries are in the folder");
        fuzz::Check(i == 0 || pending[i].sequence >= pending[i - 1].sequence, "entries come in their order");
        last = std::max(last, pending[i].sequence);
    }
    // A second look finds the same: damaged ones were set aside the first time.
    fuzz::Check(outbox.Pending().size() == pending.size(), "reading twice finds the same entries");
    std::string error;
    auto added = outbox.Add("{\"data\":[]}", "fuzz", &error);
    if (last == UINT64_MAX) {
        fuzz::Check(!added, "no number is left after the last one");
        return 0;
    }
    fuzz::Check(added.has_value(), "a submission can always be added");
    fuzz::Check(added->sequence > last, "numbered after every entry");
    auto after = outbox.Pending();
    fuzz::Check(!after.empty() && after.back().entry.id == added->entry.id, "and read back, last");
    return 0;
}
