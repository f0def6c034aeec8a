#pragma once

#include <string>
#include <string_view>

namespace platform {

// Facts about the machine the guide runs on, for usage records and the camera
// scenes. The app's own version is Application::version().
struct DeviceInfo {
    // Made once (128 random bits as 32 hex digits) and kept in the data folder
    // as "device_id", so it survives restarts and updates; a new data folder
    // means a new device.
    static std::string deviceUniqueIdentifier();
    // "Linux", and the kernel release with the distribution's name, e.g.
    // "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))".
    static std::string operatingSystemName();
    static std::string operatingSystemVersion();
    // Name and version in one text.
    static std::string operatingSystem();
};

enum class PermissionAnswer { NotAsked, Granted, Denied };

// Runtime permissions by their system names. The camera counts as granted when
// a camera device can be opened, fine location when the settings allow location;
// nothing else is ever granted here.
struct Permission {
    static constexpr std::string_view Camera = "android.permission.CAMERA";
    static constexpr std::string_view FineLocation = "android.permission.ACCESS_FINE_LOCATION";

    static bool HasUserAuthorizedPermission(std::string_view permission);
    // Asks, records and returns the answer.
    static PermissionAnswer RequestUserPermission(std::string_view permission);
    // The answer of the last request for it in this run.
    static PermissionAnswer LastAnswer(std::string_view permission);

    // Where camera devices (video0, video1, ...) are looked for; "/dev" unless set.
    static void SetCameraDeviceFolder(std::string folder);
    static void ForgetAnswers();
};

}  // namespace platform
