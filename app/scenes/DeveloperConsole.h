#pragma once

#include <string>

namespace app {

// Deployment settings key: testers switch the on-screen log on with
// "developerConsole": true in the settings file.
struct DeveloperConsoleSettings {
    bool developerConsole = false;
    template <class F> void Fields(F& f) { f("developerConsole", developerConsole); }
};

// The developer console over every scene, kept across scene loads, when the
// settings ask for it. Returns whether it was made.
bool AddDeveloperConsoleIfSet();

}  // namespace app
