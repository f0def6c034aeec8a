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

    static std::optional<std::string> ReadAllText(const std::string& path, std::string* error = nullptr);
    static std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path, std::string* error = nullptr);

    // Atomic: writes a temporary file beside the target, flushes it to disk and
    // renames it over the target, so a crash leaves the old file or the new one.
    static bool WriteAllText(const std::string& path, std::string_view text, std::string* error = nullptr);
    static bool WriteAllBytes(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
    // Deletes the temporary files that writes of `path` left behind when their
    // process was killed mid-write (those of living processes stay); returns how many.
    static int RemoveLeftoverTemporaries(const std::string& path);
};

}  // namespace platform
