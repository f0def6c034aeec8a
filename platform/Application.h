#pragma once

#include <string>

namespace platform {

struct Application {
    // The persistent data folder (created when set).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The exhibition content folder.
    static const std::string& contentPath();
    static void SetContentPath(std::string path);
    // Default data folder: $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
    static std::string DefaultDataPath();
    static std::string DefaultContentPath();

    static std::string version();
    static std::string productName();
    static void SetProductName(std::string name);
    static bool isHeadless();
    static void SetHeadless(bool headless);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Ends the run after the current frame.
    static void Quit(int exitCode = 0);
};

}  // namespace platform
