#pragma once

#include <string>

namespace platform {

struct Application {
    // The persistent data folder (created when set).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The exhibition content folder in use.
    static const std::string& contentPath();
    // Sets the content folder and, with it, the settings folder.
    static void SetContentPath(std::string path);
    // Uses another exhibition (an update the guide downloaded) from now on; the
    // deployment settings stay those of the folder the run started with.
    static void SwitchContentPath(std::string path);
    // The folder of "settings.json": the content folder the run started with.
    static const std::string& settingsPath();
    // Default data folder: $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
    // $XDG_DATA_HOME/quillmoor or $HOME/.local/share/quillmoor; "" (with the
    // problem) when neither gives an absolute folder.
    static std::string DefaultDataPath(std::string* problem = nullptr);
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
