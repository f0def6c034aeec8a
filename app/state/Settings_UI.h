#pragma once

#include "platform/core/Component.h"

namespace app {

// The settings panel's two actions, bound to its controls.
class Settings_UI : public platform::Component {
public:
    // Replaces the progress record by a new one and writes it.
    void ClearAppData();
    // Loads the splash page (build index 0) directly, without the scene changer's cover.
    void RestartScene();
};

}  // namespace app
