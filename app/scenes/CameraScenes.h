#pragma once

#include "platform/core/Scene.h"

namespace app {

// Scene 2: the code beside an audio-trail panel, its zoom page and second narration.
void BuildCameraCodeScene(platform::Scene&);
// Scene 3: the kids' trail's sticker camera.
void BuildStickerCameraScene(platform::Scene&);

}  // namespace app
