#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starting other programs. Arguments go to the program as they are: there is
// no shell in between, so nothing in them is ever read as a command.
struct Process {
    // Starts argv[0] (looked up in PATH) with the rest as its arguments; its
    // process id, or -1 with the reason in error.
    static int Spawn(const std::vector<std::string>& argv, std::string* error = nullptr);
    // The exit code once the process has ended (it is then reaped), none while
    // it runs; -1 for an id that is not a child of ours.
    static std::optional<int> TryWait(int pid);
    // Waits for the end; the exit code, 128 + signal when killed, -1 on error.
    static int Wait(int pid);
    // Hands a web or mail address to the desktop's opener (xdg-open). Other
    // schemes are refused, so an address can never start a local program.
    static bool OpenURL(const std::string& url, std::string* error = nullptr);
    // Whether OpenURL takes the address (http, https, mailto); the reason when not.
    static bool IsOpenableURL(const std::string& url, std::string* error = nullptr);
};

}  // namespace platform
