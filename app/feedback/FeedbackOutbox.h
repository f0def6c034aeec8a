#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Submissions not yet stored by the feedback server, one file each in a folder
// of the data folder, so that none is lost to a missing network or a restart.
// Each keeps the id the server uses to drop a repeat, so sending one again
// after an answer was lost stores it once. Files are written atomically; their
// names sort in submission order ("<sequence>-<id>.json").
class FeedbackOutbox {
public:
    struct Entry {
        std::string id;
        std::string payload;
        std::string data_source;

        template <class F> void Fields(F& f) {
            f("id", id);
            f("payload", payload);
            f("data_source", data_source);
        }
    };
    struct Stored {
        Entry entry;
        std::string path;
        uint64_t sequence = 0;
    };

    static inline const std::string FolderName = "FeedbackOutbox";

    // The outbox of the current data folder.
    FeedbackOutbox();
    explicit FeedbackOutbox(std::string folder);

    const std::string& folder() const { return folder_; }

    // Stores a new submission after every one already waiting; none (with the
    // reason) when it could not be written.
    std::optional<Stored> Add(const std::string& payload, const std::string& dataSource, std::string* error = nullptr);
    // The waiting submissions, oldest first. A file that cannot be read as one
    // is moved aside (".bad") with an error logged; a temporary file left by an
    // interrupted write is removed.
    std::vector<Stored> Pending() const;
    // The oldest waiting submission alone, without reading the others (the
    // same clean-up on the way); none when nothing waits.
    std::optional<Stored> Oldest() const;
    // How many wait, by their names.
    size_t PendingCount() const;
    bool Remove(const Stored& stored) const;

    // A new random id (128 bits, hexadecimal in the 8-4-4-4-12 layout).
    static std::string NewId();

private:
    std::string folder_;
};

}  // namespace app
