#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace qmserver {

// The guide for phone browsers (scripts/web's out/web, or the installed copy),
// served at "/": the page, its service worker and its content-hashed files.
void AddWebGuideRoutes(httplib::Server& server, const std::filesystem::path& webDir);

// What one file of the web guide is sent with.
struct WebFileHeaders {
    std::string contentType;
    std::string cacheControl;
};
// None for a name the web guide never has (a path, a hidden file, an unknown kind).
std::optional<WebFileHeaders> WebFileHeadersFor(const std::string& name);

// Where the Debian package puts the web guide.
inline constexpr const char* kInstalledWebGuide = "/usr/share/quillmoor/web";

}  // namespace qmserver
