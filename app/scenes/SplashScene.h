#pragma once

namespace platform {
class Scene;
}

namespace app {

// The guide's first scene (build index 0): the title page and its start control,
// which goes on to the main scene (build index 1).
void BuildSplashScene(platform::Scene& scene);

}  // namespace app
