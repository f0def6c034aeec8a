#pragma once

namespace app {

// Registers the object templates the app copies at run time (the scene
// changer's "SceneTransition_Canvas", the trail list's cards and pins). Run
// once at start, before the first scene loads.
void RegisterTemplates();

}  // namespace app
