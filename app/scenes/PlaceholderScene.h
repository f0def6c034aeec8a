#pragma once

#include <string>

#include "platform/core/Scene.h"

namespace app {

// A scene that only shows its title, for a build-list slot whose real scene
// is still to come, so that loads of that slot succeed.
platform::SceneBuilder PlaceholderScene(std::string title);

}  // namespace app
