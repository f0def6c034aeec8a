#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Path {
    // Joins with one separator; an absolute second part replaces the first.
    static std::string Combine(std::string_view a, std::string_view b);
    static std::string GetFileName(std::string_view path);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    // With the dot (".json"), or "".
    static std::string GetExtension(std::string_view path);
    static std::string GetDirectoryName(std::string_view path);
    // A single file name: not empty, no separators, not "." or "..", no NUL.
    static bool IsPlainFileName(std::string_view name);
};

struct Files {
    static bool Exists(const std::string& path);
    static bool DirectoryExists(const std::string& path);
    static bool CreateDirectories(const std::string& path, std::string* error = nullptr);
    static bool Delete(const std::string& path);
    static bool Move(const std::string& from, const std::string& to, std::string* error = nullptr);
    static std::vector<std::string> ListFiles(const std::string& directory);

    // What is at `path`, links followed, for messages: "nothing", "a regular file",
    // "a folder", "a FIFO", "a device", "a socket", "a link to nothing", "a link loop".
    static std::string Describe(const std::string& path);
    // Something is at `path`, even a link to nothing.
    static bool Taken(const std::string& path);

    // Moves a damaged file out of the way under "<path>.corrupt-<UTC time>[-n]",
    // never over an earlier one, so a person can still look at it.
    static bool SetAside(const std::string& path, std::string* aside, std::string* error = nullptr);

    // Every read of outside input goes through these: only regular files are
    // opened (a FIFO does not block the open, a device is refused), and a file
    // larger than `maxBytes` is refused without being read. A refusal names the file.
    static constexpr uint64_t kDefaultMaxReadBytes = uint64_t(1) << 30;
    static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr,
                                                  uint64_t maxBytes = kDefaultMaxReadBytes);
    static std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path, std::string* error = nullptr,
                                                            uint64_t maxBytes = kDefaultMaxReadBytes);
    // Opens `path` for reading under the same rules and gives the descriptor and
    // its size, for readers that stream (a hash, a library that reads itself);
    // -1 with the reason otherwise.
    static int OpenForReading(const std::string& path, uint64_t maxBytes, uint64_t* size, std::string* error);
    // The same test for a library that opens the file itself.
    static bool CanRead(const std::string& path, uint64_t maxBytes, std::string* error);

    // Atomic: writes a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a crash leaves the old file or the new one.
    static bool WriteAllText(const std::string& path, std::string_view text, std::string* error = nullptr);
    static bool WriteAllBytes(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
    // Deletes the temporary files that writes of `path` left behind when their
    // process was killed mid-write (those of living processes stay); returns how many.
    static int RemoveLeftoverTemporaries(const std::string& path);
};

}  // namespace platform
