/*
 * Checks the device identifier, the system's name and version, and the answers to permission
 * requests. The identifier lives in a file in the data folder, so a guard points the process-wide
 * data path at a temporary folder for a while. The permission test likewise swaps the folder
 * searched for cameras and the location settings, and sets them back at its end.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/services/device/DeviceInfo.h"
#include "platform/services/device/Location.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Switches the data path for the length of a block. Declare it after its TempDir: it is then
// destroyed first, and the old path is back before the folder object goes.
class DataFolder {
public:
    explicit DataFolder(const std::string& path) : previous_(Application::persistentDataPath()) {
        Application::SetPersistentDataPath(path);
    }
    ~DataFolder() { Application::SetPersistentDataPath(previous_); }

private:
    std::string previous_;
};

// Accepts exactly 32 hexadecimal digits in either case. The cast is needed because std::isxdigit
// is undefined for negative char values.
bool LooksLikeId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

TEST(DeviceInfoTest, IdentifierIsMadeOnceAndKeptInTheDataFolder) {
    TempDir a, b;
    std::string first;
    {
        DataFolder data(a.path);
        first = DeviceInfo::deviceUniqueIdentifier();
        EXPECT_TRUE(LooksLikeId(first)) << first;
        EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), first);
        auto kept = Files::ReadAllText(a.File("device_id"));
        ASSERT_TRUE(kept);
        // The file ends in a newline that is not part of the identifier.
        EXPECT_EQ(*kept, first + "\n");
    }
    {
        DataFolder data(b.path);
        // The process is the same but the folder is new, so a value remembered from the first
        // folder must not be given here.
        std::string other = DeviceInfo::deviceUniqueIdentifier();
        EXPECT_TRUE(LooksLikeId(other));
        EXPECT_NE(other, first);
    }
    {
        DataFolder data(a.path);  // as after a restart
        EXPECT_EQ(DeviceInfo::deviceUniqueIdentifier(), first);
    }
}

TEST(DeviceInfoTest, DamagedIdentifierFileIsReplaced) {
    TempDir dir;
    Files::WriteAllText(dir.File("device_id"), "not-an-id");
    LogCapture log;
    DataFolder data(dir.path);
    std::string id = DeviceInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(LooksLikeId(id));
    EXPECT_TRUE(log.Contains(LogType::Warning, "damaged"));
    EXPECT_EQ(*Files::ReadAllText(dir.File("device_id")), id + "\n");
    // The damaged file is kept beside it, named in the log.
    std::vector<std::string> aside;
    // Only the start of the kept file's name is relied on; listing the folder finds the rest.
    for (const auto& f : Files::ListFiles(dir.path))
        if (Path::GetFileName(f).rfind("device_id.corrupt-", 0) == 0) aside.push_back(f);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(*Files::ReadAllText(aside[0]), "not-an-id");
    EXPECT_TRUE(log.Contains(LogType::Warning, aside[0]));
}

TEST(DeviceInfoTest, OperatingSystemNameAndVersion) {
    EXPECT_EQ(DeviceInfo::operatingSystemName(), "Linux");
    EXPECT_FALSE(DeviceInfo::operatingSystemVersion().empty());
    // With a start position of 0, rfind can match only at the beginning, so 0 means the text
    // starts with "Linux ".
    EXPECT_EQ(DeviceInfo::operatingSystem().rfind("Linux ", 0), 0u) << DeviceInfo::operatingSystem();
}

TEST(PermissionTest, CameraIsGrantedWhenACameraDeviceOpens) {
    TempDir dev;
    Permission::SetCameraDeviceFolder(dev.path);
    // Clears remembered answers, so the first check below sees NotAsked whatever ran earlier.
    Permission::ForgetAnswers();
    Files::WriteAllText(dev.File("null"), "");              // not a camera
    // Opening a directory for writing fails for any user, root included, which file permissions
    // could not ensure.
    std::filesystem::create_directory(dev.File("video0"));  // cannot be opened for reading and writing

    EXPECT_EQ(Permission::LastAnswer(Permission::Camera), PermissionAnswer::NotAsked);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera));
    EXPECT_EQ(Permission::RequestUserPermission(Permission::Camera), PermissionAnswer::Denied);
    EXPECT_EQ(Permission::LastAnswer(Permission::Camera), PermissionAnswer::Denied);

    // An ordinary file that opens for reading and writing is enough to count as a camera here, so
    // no real device is needed.
    Files::WriteAllText(dev.File("video1"), "");
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Camera));
    // The check above looks at the folder as it is now, while LastAnswer repeats the result of the
    // last request, so the two differ here.
    EXPECT_EQ(Permission::LastAnswer(Permission::Camera), PermissionAnswer::Denied);  // until asked again
    EXPECT_EQ(Permission::RequestUserPermission(Permission::Camera), PermissionAnswer::Granted);
    EXPECT_EQ(Permission::LastAnswer(Permission::Camera), PermissionAnswer::Granted);

    EXPECT_FALSE(Permission::HasUserAuthorizedPermission("android.permission.RECORD_AUDIO"));
    // Fine location follows the deployment's location switch.
    LocationSettings locationOff;
    locationOff.locationEnabled = false;
    LocationService::Configure(locationOff);
    EXPECT_EQ(Permission::RequestUserPermission(Permission::FineLocation), PermissionAnswer::Denied);
    // Default settings leave location on, so the same request is now granted.
    LocationService::Configure(LocationSettings{});
    EXPECT_EQ(Permission::RequestUserPermission(Permission::FineLocation), PermissionAnswer::Granted);
    LocationService::Reset();

    Permission::SetCameraDeviceFolder(dev.File("missing"));
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Camera));
    Permission::SetCameraDeviceFolder("/dev");
    Permission::ForgetAnswers();
}
