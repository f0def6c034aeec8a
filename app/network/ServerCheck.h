#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace app {

// "--network-check": asks the exhibition server named in the settings whether it
// answers (the guide's own network check, with its attempts), prints what came
// back and ends the run, 0 when it answered, 1 when not. For the staff setting
// up a guide beside the museum's server.
class ServerCheck : public platform::Component {
public:
    static constexpr const char* kFlag = "--network-check";
    // Adds the check, kept across scene loads, when the run was asked for it.
    static bool AddIfAsked();

protected:
    void Start() override;
};

}  // namespace app
