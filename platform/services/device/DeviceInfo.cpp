/*
 * Answers questions about the machine: a lasting identifier, the system's name and version, and
 * which permissions hold. The identifier comes from memory, then from its file, and is made new
 * only when neither gives a usable one. Permission checks look at the present state each time,
 * while the answers of requests are kept in a process-wide map until forgotten.
 */
#include "platform/services/device/DeviceInfo.h"

#include "platform/services/device/Location.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <random>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr const char* kIdFile = "device_id";

// Accepts exactly what NewId produces. Upper-case digits are refused too, so a file edited that
// way counts as damaged.
bool IsId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string NewId() {
    std::random_device rd;  // the kernel's random source
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rd();
        // Takes the lowest four bits first, so 0x1234abcd is written as "dcba4321". Four such
        // words give the 32 digits IsId asks for.
        for (int k = 0; k < 8; ++k) id += hex[(v >> (4 * k)) & 0xf];
    }
    return id;
}

// Removes the newline that is stored after the identifier. The casts matter because isspace is
// undefined for negative char values.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

std::string DistributionName() {
    auto text = Files::ReadAllText("/etc/os-release");
    if (!text) return "";
    size_t at = text->find("PRETTY_NAME=");
    if (at == std::string::npos) return "";
    size_t end = text->find('\n', at);
    // 12 is the length of "PRETTY_NAME=". The value runs to the end of the line, or of the text
    // when no newline follows.
    std::string v = text->substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12);
    // Quotes go only as a matching pair; the size check keeps a lone quote character from counting
    // as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return Trim(v);
}

std::string g_cameraFolder = "/dev";
// The transparent comparison lets LastAnswer search by string_view without building a string.
std::map<std::string, PermissionAnswer, std::less<>> g_answers;

bool CameraCanBeOpened() {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop, and so false,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(g_cameraFolder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0) continue;
        // Opening is what the tracker will do; non-blocking so a busy device cannot hang us.
        int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            // One device that opens is enough; a node that exists but refuses read and write
            // access does not count.
            return true;
        }
    }
    return false;
}

}  // namespace

std::string DeviceInfo::deviceUniqueIdentifier() {
    static std::string cachedFor, cached;
    const std::string& folder = Application::persistentDataPath();
    // The cache belongs to one data folder. If the folder changes, the identifier is looked up
    // again there.
    if (!cached.empty() && cachedFor == folder) return cached;
    std::string file = Path::Combine(folder, kIdFile);
    if (Files::Taken(file)) {
        std::string why;
        // An identifier is a few dozen characters; anything much larger is not one.
        auto text = Files::ReadAllText(file, &why, 4096);
        std::string id = text ? Trim(*text) : "";
        if (IsId(id)) {
            cachedFor = folder;
            cached = id;
            return cached;
        }
        // The old file is kept: a person may still want to match it with uploads already made.
        std::string aside, moveError;
        std::string problem = text ? "does not hold an identifier" : why;
        // Must come before the new identifier is written, because that goes to the same path.
        if (Files::SetAside(file, &aside, &moveError))
            Debug::LogWarning("the device identifier file " + file + " is damaged (" + problem + "); moved it to " + aside +
                              " and made a new identifier");
        else
            Debug::LogWarning("the device identifier file " + file + " is damaged (" + problem + ") and could not be moved to " +
                              aside + " (" + moveError + "); making a new identifier");
    }
    std::string id = NewId();
    std::string err;
    // A failed write is only logged. The identifier is still cached below, so callers in this run
    // keep getting one value for this folder.
    if (!Files::WriteAllText(file, id + "\n", &err))
        Debug::LogError("cannot keep the device identifier in " + file + ": " + err);
    cachedFor = folder;
    cached = id;
    return cached;
}

std::string DeviceInfo::operatingSystemName() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return u.sysname;
}

std::string DeviceInfo::operatingSystemVersion() {
    utsname u{};
    std::string release = uname(&u) == 0 ? u.release : "";
    std::string distro = DistributionName();
    if (distro.empty()) return release;
    // Either part may be missing: the distribution then stands alone, or the release does, and
    // with neither the text is empty and operatingSystem gives just the name.
    return release.empty() ? distro : release + " (" + distro + ")";
}

std::string DeviceInfo::operatingSystem() {
    std::string v = operatingSystemVersion();
    return v.empty() ? operatingSystemName() : operatingSystemName() + " " + v;
}

bool Permission::HasUserAuthorizedPermission(std::string_view permission) {
    if (permission == Camera) return CameraCanBeOpened();
    // Fine location is the deployment's to allow (the settings' location switch).
    if (permission == FineLocation) return LocationService::isEnabledByUser();
    return false;
}

PermissionAnswer Permission::RequestUserPermission(std::string_view permission) {
    PermissionAnswer a = HasUserAuthorizedPermission(permission) ? PermissionAnswer::Granted : PermissionAnswer::Denied;
    // Stores the answer as of now, replacing an earlier one. LastAnswer does not check again, so
    // it can differ from HasUserAuthorizedPermission after a camera is plugged in or removed.
    g_answers[std::string(permission)] = a;
    return a;
}

PermissionAnswer Permission::LastAnswer(std::string_view permission) {
    auto it = g_answers.find(permission);
    return it == g_answers.end() ? PermissionAnswer::NotAsked : it->second;
}

void Permission::SetCameraDeviceFolder(std::string folder) { g_cameraFolder = std::move(folder); }
void Permission::ForgetAnswers() { g_answers.clear(); }

}  // namespace platform
