#pragma once

namespace app {

// Registers the object templates every build of the app copies at run time
// (the scene changer's "SceneTransition_Canvas"). Run once at start, before
// the first scene loads.
void RegisterTemplates();

}  // namespace app
