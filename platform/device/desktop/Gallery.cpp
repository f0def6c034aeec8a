/*
 * Copies an existing picture file into an album folder below the user's pictures folder, under a
 * name made from the time of the save. The names and the source are checked before any folder is
 * created, then candidate names are tried until one can be created as a new file. Existing
 * pictures are thus not overwritten, and failures reach the caller as a message plus an empty
 * result.
 */
#include "platform/device/Gallery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Files.h"

namespace platform {

namespace {

// The constant false lets a caller report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Writes all bytes to a file that must not exist yet; EEXIST is left in errno
// for the caller to try the next name.
bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, bool* taken, std::string* error) {
    *taken = false;
    // O_EXCL makes the test for an existing file and its creation a single step, so two savers
    // cannot both claim one name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            *taken = true;
            return false;
        }
        return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    }
    size_t done = 0;
    // write may take only part of the buffer, so done marks where the next call resumes. A call
    // interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Copied before close and unlink, either of which may change errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());  // a half-written picture is worse than none
            return Fail(error, "cannot write " + path + ": " + why);
        }
        done += static_cast<size_t>(n);
    }
    // Delayed write errors can surface in fsync or close, so both are tested before success is
    // reported. If both fail, the message keeps the fsync cause.
    bool ok = ::fsync(fd) == 0;
    std::string why = ok ? "" : std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(path.c_str());
        return Fail(error, "cannot write " + path + ": " + why);
    }
    return true;
}

// Replaces the first {0} only; later ones stay in the name.
std::string Fill(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    auto at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

}  // namespace

std::string Gallery::PicturesFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return Path::Combine(home, "Pictures");
    return "";
}

std::optional<std::string> Gallery::SaveImageToGallery(const std::string& existingFile, const std::string& album,
                                                       const std::string& pattern, std::string* error) {
    if (!Path::IsPlainFileName(album)) {
        Fail(error, "album name '" + album + "' is not a plain folder name");
        return std::nullopt;
    }
    if (pattern.find("{0}") == std::string::npos) {
        Fail(error, "file-name pattern '" + pattern + "' has no {0}");
        return std::nullopt;
    }
    const std::string pictures = PicturesFolder();
    if (pictures.empty()) {
        Fail(error, "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)");
        return std::nullopt;
    }
    // Reading the whole source first means an unreadable picture leaves no new album folder
    // behind.
    auto bytes = Files::ReadAllBytes(existingFile, error);
    if (!bytes) return std::nullopt;
    const std::string folder = Path::Combine(pictures, album);
    if (!Files::CreateDirectories(folder, error)) return std::nullopt;

    // The time of the save, and a count after it for saves within one second.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    // The first try uses the bare stamp, the second adds _2, the third _3, up to _9999.
    for (int n = 1; n < 10000; ++n) {
        std::string value = n == 1 ? std::string(stamp) : std::string(stamp) + "_" + std::to_string(n);
        std::string name = Fill(pattern, value);
        // Tested after filling, since the pattern itself may hold a path separator.
        if (!Path::IsPlainFileName(name)) {
            Fail(error, "file-name pattern '" + pattern + "' does not make a plain file name");
            return std::nullopt;
        }
        std::string path = Path::Combine(folder, name);
        bool taken = false;
        if (WriteNew(path, *bytes, &taken, error)) return path;
        // Only a taken name is worth another try; other errors would end the same way for the next
        // one.
        if (!taken) return std::nullopt;
    }
    Fail(error, "no free file name in " + folder);
    return std::nullopt;
}

}  // namespace platform
