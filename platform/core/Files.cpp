/*
 * Provides path text helpers and file operations that report failure through return values and
 * optional error strings. Path functions work on the text alone and never touch the disk. Reads go
 * through OpenForReading, which checks the opened descriptor, and then through ReadWhole, which
 * enforces the size limit again while reading. Writes go to a temporary file that is flushed and
 * then renamed over the target; RemoveLeftoverTemporaries relies on the naming pattern used there
 * to find what killed processes left behind.
 */
#include "platform/core/Files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

std::string Path::Combine(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    if (b.front() == '/') return std::string(b);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string Path::GetFileName(std::string_view p) {
    size_t s = p.find_last_of('/');
    return std::string(s == std::string_view::npos ? p : p.substr(s + 1));
}

std::string Path::GetExtension(std::string_view p) {
    std::string name = GetFileName(p);
    size_t d = name.find_last_of('.');
    // A dot in first place marks a hidden file, not an extension: ".profile" has none, while
    // "a.tar.gz" gives ".gz".
    if (d == std::string::npos || d == 0) return "";
    return name.substr(d);
}

std::string Path::GetFileNameWithoutExtension(std::string_view p) {
    std::string name = GetFileName(p);
    size_t d = name.find_last_of('.');
    if (d == std::string::npos || d == 0) return name;
    return name.substr(0, d);
}

std::string Path::GetDirectoryName(std::string_view p) {
    size_t s = p.find_last_of('/');
    if (s == std::string_view::npos) return "";
    // The parent of "/a" is the root. An empty result is kept for names without a folder, which
    // callers below turn into ".".
    if (s == 0) return "/";
    return std::string(p.substr(0, s));
}

bool Path::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A NUL would end the name early once it reaches a C call, so the rest of it would be silently
    // dropped.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Files::CreateDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code again;
    // An error counts only if there is still no folder afterwards, so one that another process
    // created in the meantime is a success.
    if (ec && !fs::is_directory(path, again)) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

bool Files::Delete(const std::string& path) {
    std::error_code ec;
    // False means either that nothing was there or that removal failed; the two are not told
    // apart.
    return fs::remove(path, ec);
}

bool Files::Move(const std::string& from, const std::string& to, std::string* error) {
    std::error_code ec;
    // Replaces an existing file at the destination. A rename cannot cross file systems, so such a
    // move fails with the reason and leaves the source in place.
    fs::rename(from, to, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

std::vector<std::string> Files::ListFiles(const std::string& directory) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list, and an error midway ends the list early.
    // Directory order is unspecified, hence the sort below.
    for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (std::error_code kind; it->is_regular_file(kind)) out.push_back(it->path().string());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::string KindName(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::string Files::Describe(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return KindName(st.st_mode);
    // Kept because the lstat below may overwrite errno, and the final message needs the reason
    // stat failed.
    int saved = errno;
    if (saved == ELOOP) return "a link loop";
    // stat follows links and lstat does not, so a link that only lstat can find points to a
    // missing target.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a link to nothing";
    return saved == ENOENT || saved == ENOTDIR ? "nothing" : std::strerror(saved);
}

bool Files::SetAside(const std::string& path, std::string* aside, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string name = path + ".corrupt-" + stamp;
    // Seconds are the finest part of the stamp, so a second file set aside within the same second
    // gets "-2", the next "-3".
    for (int n = 2; Taken(name); ++n) name = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (aside) *aside = name;
    return Move(path, name, error);
}

bool Files::Taken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int Files::OpenForReading(const std::string& path, uint64_t maxBytes, uint64_t* size, std::string* error) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open; the
    // descriptor is made blocking again once it is known to be a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // Asks the descriptor and not the path, so the answer concerns the very file that will be
    // read, even if the path is renamed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = path + " is " + KindName(st.st_mode) + ", not a regular file";
        return -1;
    }
    // A file of exactly maxBytes is still accepted.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        if (error)
            *error = path + " is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(st.st_size) + ")";
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

bool Files::CanRead(const std::string& path, uint64_t maxBytes, std::string* error) {
    int fd = OpenForReading(path, maxBytes, nullptr, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path, std::string* error, uint64_t maxBytes) {
    uint64_t expected = 0;
    int fd = Files::OpenForReading(path, maxBytes, &expected, error);
    if (fd < 0) return std::nullopt;
    // The whole file in reads as large as its size; one more byte tells whether it grew.
    Buffer data;
    // A file of 10 bytes gets a buffer of 11: the first read normally fills 10, the next returns 0
    // and the loop ends without growing the buffer.
    data.resize(static_cast<size_t>(expected) + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > maxBytes) {
                ::close(fd);
                if (error) *error = path + " grew past " + std::to_string(maxBytes) + " bytes while it was read";
                return std::nullopt;
            }
            // Doubles up to one byte past the limit, enough to prove the file too long without
            // reading further. With a limit of 100 and a measured size of 60, the buffer goes from
            // 61 to 101, and filling it is refused above.
            data.resize(std::min<uint64_t>(data.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            if (error) *error = std::string("read failed: ") + std::strerror(saved);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) {
        if (error) *error = path + " grew past " + std::to_string(maxBytes) + " bytes while it was read";
        return std::nullopt;
    }
    // Cuts off the spare space, so the size equals the bytes actually read, also when the file
    // shrank after it was measured.
    data.resize(used);
    return data;
}

}  // namespace

std::optional<std::vector<uint8_t>> Files::ReadAllBytes(const std::string& path, std::string* error, uint64_t maxBytes) {
    return ReadWhole<std::vector<uint8_t>>(path, error, maxBytes);
}

std::optional<std::string> Files::ReadAllText(const std::string& path, std::string* error, uint64_t maxBytes) {
    return ReadWhole<std::string>(path, error, maxBytes);
}

bool Files::WriteAllText(const std::string& path, std::string_view text, std::string* error) {
    return WriteAllBytes(path, text.data(), text.size(), error);
}

namespace {
// Shared by the writer and the cleanup; both must use the same mark or leftovers are no longer
// recognised.
const std::string kTemporaryMark = ".tmp-";
}

int Files::RemoveLeftoverTemporaries(const std::string& path) {
    std::string dir = Path::GetDirectoryName(path);
    std::string prefix = Path::GetFileName(path) + kTemporaryMark;
    int removed = 0;
    for (const std::string& file : ListFiles(dir.empty() ? "." : dir)) {
        std::string name = Path::GetFileName(file);
        if (name.rfind(prefix, 0) != 0) continue;
        // "<name>.tmp-<pid>-<n>": a writer still running may be about to rename its file.
        std::string rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        // Names that do not fit the pattern, with no dash or no digits before it, belong to
        // something else and are left alone.
        if (dash == std::string::npos || dash == 0) continue;
        std::string pidText = rest.substr(0, dash);
        if (!std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        long pid = std::strtol(pidText.c_str(), nullptr, 10);
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it
        // does, under another user. Our own pid counts as alive because another thread may be
        // writing. Zero is excluded since kill would take it as the whole process group.
        bool alive = pid == ::getpid() || (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM));
        if (alive) continue;
        if (Delete(file)) ++removed;
    }
    return removed;
}

bool Files::WriteAllBytes(const std::string& path, const void* data, size_t size, std::string* error) {
    // Together with the pid this gives each write in the process its own temporary name, such as
    // "settings.json.tmp-412-0", so threads writing the same target do not share a file.
    static std::atomic<unsigned> counter{0};
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    // Stays in the target's folder, since the final rename works only within one file system.
    std::string tmp = path + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop advances by what was taken until
        // nothing is left.
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            // The clean-up calls can change errno, which fail reads for its message, so it is put
            // back first.
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write " + tmp);
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // Has to come before the rename; otherwise a power loss could leave the target's name on data
    // that never reached the disk.
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot flush " + tmp);
    }
    // Some file systems report a delayed write error only here, so the target is not replaced
    // until close succeeds.
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot close " + tmp);
    }
    // Swaps the file in one step: a reader opening the path gets the whole old content or the
    // whole new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace " + path);
    }
    // Make the rename itself durable.
    std::string dir = Path::GetDirectoryName(path);
    // A folder that cannot be opened does not fail the write, as the new file is already in place
    // by now.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#ifdef __EMSCRIPTEN__
    // The browser keeps the data folder in memory; the page copies it to its
    // storage in one transaction, so a closed tab finds the last whole file.
    MAIN_THREAD_EM_ASM({ if (Module.persistData) Module.persistData(); });
#endif
    return true;
}

}  // namespace platform
