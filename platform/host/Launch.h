#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {

class Runtime;

struct FlagSpec {
    std::string name;       // "--frames"
    std::string valueName;  // "N", or "" for a switch
    std::string help;
};

// What a build of the runtime is: its name and its scenes.
struct AppInfo {
    std::string executable;   // "quillmoor-guide"
    std::string productName;  // "Quillmoor Guide"
    std::string summary;      // one line for --help
    std::vector<SceneEntry> buildList;
    // The build's own flags, listed after the runtime's; their values are in
    // LaunchOptions::extra.
    std::vector<FlagSpec> flags;
    // Runs after the runtime exists and before the first scene loads.
    std::function<void(Runtime&)> onStart;
};

struct LaunchOptions {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    double fixedDt = 1.0 / 60.0;
    int width = 540, height = 960;  // --size: the headless picture
    std::string dataDir;
    std::string contentDir;
    int scene = 0;
    // Values of flags that later parts of the runtime read, by flag name.
    std::map<std::string, std::string> extra;
};

// Every flag the runtime accepts, in --help order.
const std::vector<FlagSpec>& LaunchFlags();

// Parses the command line. On --help or a bad flag, prints to stdout/stderr and
// returns the exit code (0 for help, 2 for bad usage) instead of options.
struct ParseResult {
    std::optional<LaunchOptions> options;
    int exitCode = 0;
};
ParseResult ParseLaunchOptions(const AppInfo& app, const std::vector<std::string>& args);

// The whole run: parse flags, set up folders, load the first scene, loop, shut down.
int RunApp(const AppInfo& app, int argc, char** argv);

// The options of the run RunApp is running; none outside one.
const LaunchOptions* CurrentLaunchOptions();

}  // namespace platform
