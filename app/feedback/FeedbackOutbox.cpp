/*
 * Keeps feedback submissions on disk, one JSON file each, until the caller removes them. Add
 * numbers a new file one above the highest in the folder, and the reading methods sort by that
 * number, so the oldest comes first. The folder is listed afresh on each call, and the folder path
 * is the only state the object holds. Reading also tidies up: leftover temporaries are deleted and
 * damaged entries renamed.
 */
#include "app/feedback/FeedbackOutbox.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace app {

using platform::Debug;
using platform::Files;
using platform::Path;

namespace {

constexpr const char* kExtension = ".json";
constexpr size_t kSequenceDigits = 12;

// "<sequence>-<id>.json": at least 12 digits (more once the numbers outgrow them).
std::optional<uint64_t> SequenceOf(const std::string& name) {
    // "000000000042-ab.json" has its dash at 12 and gives 42; "42-ab.json" is refused, its dash
    // being at 2.
    const size_t dash = name.find('-');
    if (dash == std::string::npos || dash < kSequenceDigits || dash + 1 >= name.size()) return std::nullopt;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + dash, v);
    // The digits must run right up to the dash and fit in 64 bits, or the name has no sequence.
    if (ec != std::errc() || end != name.data() + dash) return std::nullopt;
    return v;
}

bool IsEntryName(const std::string& name) {
    return SequenceOf(name).has_value() && Path::GetExtension(name) == kExtension;
}

}  // namespace

FeedbackOutbox::FeedbackOutbox()
    : folder_(Path::Combine(platform::Application::persistentDataPath(), FolderName)) {}

FeedbackOutbox::FeedbackOutbox(std::string folder) : folder_(std::move(folder)) {}

std::string FeedbackOutbox::NewId() {
    // Seeded once, on the first call, from two 32-bit draws.
    static std::mt19937_64 engine{[] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }()};
    const uint64_t a = engine(), b = engine();
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

std::optional<FeedbackOutbox::Stored> FeedbackOutbox::Add(const std::string& payload, const std::string& dataSource,
                                                          std::string* error) {
    std::string why;
    if (!Files::CreateDirectories(folder_, &why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // Every name with a sequence counts, also those moved aside as .bad: with 7 and a damaged 9 in
    // the folder, the next is 10. An empty folder starts at 1.
    uint64_t last = 0;
    for (const std::string& file : Files::ListFiles(folder_))
        if (auto seq = SequenceOf(Path::GetFileName(file))) last = std::max(last, *seq);

    // One more would wrap to 0 and sort ahead of all the others.
    if (last == UINT64_MAX) {
        if (error) *error = "no sequence number is left in " + folder_;
        return std::nullopt;
    }
    Stored stored;
    stored.entry = {NewId(), payload, dataSource};
    stored.sequence = last + 1;
    char prefix[32];
    // The width is a minimum: 42 becomes "000000000042-", and even 20 digits with the dash fit the
    // buffer.
    std::snprintf(prefix, sizeof prefix, "%0*llu-", static_cast<int>(kSequenceDigits),
                  static_cast<unsigned long long>(stored.sequence));
    stored.path = Path::Combine(folder_, prefix + stored.entry.id + kExtension);
    if (!Files::WriteAllText(stored.path, platform::Json::ToJson(stored.entry), &why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return stored;
}

namespace {

// The entries' files by name (so in submission order), temporaries cleared on the way.
std::vector<std::string> EntryFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (!Files::DirectoryExists(folder)) return files;
    for (const std::string& file : Files::ListFiles(folder)) {
        const std::string name = Path::GetFileName(file);
        if (IsEntryName(name))
            files.push_back(file);
        else if (name.find(".tmp-") != std::string::npos)
            Files::Delete(file);  // what an interrupted atomic write leaves; the entry itself was never written
    }
    // Compared as numbers, since as text a 13-digit 1000000000000 would come before 999999999999.
    // IsEntryName let in only names with a sequence, which the dereferences rely on.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return *SequenceOf(Path::GetFileName(a)) < *SequenceOf(Path::GetFileName(b));
    });
    return files;
}

// The entry in `file`, or none after moving a damaged one aside.
std::optional<FeedbackOutbox::Stored> Read(const std::string& file) {
    std::string error;
    FeedbackOutbox::Stored stored;
    stored.path = file;
    stored.sequence = *SequenceOf(Path::GetFileName(file));
    auto text = Files::ReadAllText(file, &error);
    // An id and a payload are required; the data source may be empty.
    if (text && platform::Json::FromJsonOverwrite(*text, stored.entry, &error) && !stored.entry.id.empty() &&
        !stored.entry.payload.empty())
        return stored;
    if (error.empty()) error = "no id or no payload";
    Debug::LogError("FeedbackOutbox: " + file + " is not a submission (" + error + "); moved aside as .bad");
    // The new extension keeps the file out of later listings, so it no longer holds up the entries
    // behind it.
    Files::Move(file, file + ".bad");
    return std::nullopt;
}

}  // namespace

std::vector<FeedbackOutbox::Stored> FeedbackOutbox::Pending() const {
    std::vector<Stored> out;
    for (const std::string& file : EntryFiles(folder_))
        if (auto stored = Read(file)) out.push_back(std::move(*stored));
    return out;
}

std::optional<FeedbackOutbox::Stored> FeedbackOutbox::Oldest() const {
    // Stops at the first entry that reads well; damaged ones ahead of it are moved aside on the
    // way.
    for (const std::string& file : EntryFiles(folder_))
        if (auto stored = Read(file)) return stored;
    return std::nullopt;
}

// Counts by name without opening the files, so a damaged entry is included until something reads
// it.
size_t FeedbackOutbox::PendingCount() const { return EntryFiles(folder_).size(); }

bool FeedbackOutbox::Remove(const Stored& stored) const { return Files::Delete(stored.path); }

}  // namespace app
