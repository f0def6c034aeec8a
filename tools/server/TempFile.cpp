/*
 * Holds bytes in a file that has no name in its folder, so closing the descriptor is all the
 * cleanup needed. Open gives either the object or an error text. Write appends at `size_` and
 * feeds the optional hash, while ReadAt takes its own offset, so reading does not move the place
 * of the next write.
 */
#include "tools/server/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qmserver {

std::unique_ptr<TempFile> TempFile::Open(const std::filesystem::path& dir, std::string& error, bool hashed) {
    if (dir.empty()) return Open(TempFolder({}), error, hashed);
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors say that O_TMPFILE itself is not supported; others, such as a missing folder,
    // go on to the error below.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, its name removed at once.
        std::string name = (dir / ".incoming-XXXXXX").string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) {
        error = "cannot write a temporary file in " + dir.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TempFile>(new TempFile(fd, hashed));
}

TempFile::~TempFile() { ::close(fd_); }

bool TempFile::Write(std::string_view bytes) {
    if (hash_) hash_->Add(bytes);
    while (!bytes.empty()) {
        // A short write goes round again: 4 of 10 bytes taken at 100 leave 6 for 104.
        ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        size_ += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

long TempFile::ReadAt(char* into, size_t size, std::uint64_t offset) const {
    for (;;) {
        ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

std::filesystem::path TempFolder(const std::filesystem::path& dataDir) {
    if (!dataDir.empty()) return dataDir;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/var/tmp");
}

}  // namespace qmserver
