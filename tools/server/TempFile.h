#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Hash.h"

namespace qmserver {

// A file without a name in a folder on disk, for bytes too many to hold in
// memory: a request's body as it arrives, an uploaded file as it is read from
// the form. It is gone once closed, however the request ends (cut, refused,
// the server killed), so nothing is ever left behind.
class TempFile {
public:
    // None, with `error`, when the folder takes no file (none: TempFolder's). `hashed`: a SHA-256
    // of what is written is kept on the way.
    static std::unique_ptr<TempFile> Open(const std::filesystem::path& dir, std::string& error, bool hashed = false);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Appends; false when the disk takes no more.
    bool Write(std::string_view bytes);
    // Up to `size` bytes from `offset`; 0 at the end, -1 on a failure.
    long ReadAt(char* into, size_t size, std::uint64_t offset) const;
    std::uint64_t size() const { return size_; }
    int fd() const { return fd_; }
    // The SHA-256 of everything written (opened `hashed`); ends the hashing.
    std::string Sha256Hex() { return hash_ ? hash_->Hex() : std::string(); }

private:
    TempFile(int fd, bool hashed) : fd_(fd), hash_(hashed ? std::make_unique<platform::Sha256>() : nullptr) {}
    int fd_;
    std::uint64_t size_ = 0;
    std::unique_ptr<platform::Sha256> hash_;
};

// Where the server puts such files: its data folder, or without one the
// system's folder for temporary files that outlast memory (not /tmp, which
// may itself be memory).
std::filesystem::path TempFolder(const std::filesystem::path& dataDir);

}  // namespace qmserver
