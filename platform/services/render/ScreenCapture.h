#pragma once

#include <memory>
#include <string>

#include "platform/services/render/Texture.h"

namespace platform {

struct ScreenCapture {
    // Saves the next frame to be drawn as a PNG file, written (atomically) once
    // that frame has been drawn, so the file appears at the end of that frame
    // and is there for end-of-frame checks from the next frame on. A relative
    // name is taken in the persistent data folder.
    static void CaptureScreenshot(const std::string& filename);
    // The screen as it would be drawn now.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

}  // namespace platform
