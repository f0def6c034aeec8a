/*
 * Passes screenshot requests to the running render system: a file capture is only queued here,
 * while a texture capture is drawn at once.
 */
#include "platform/services/render/ScreenCapture.h"

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/render/RenderSystem.h"

namespace platform {

void ScreenCapture::CaptureScreenshot(const std::string& filename) {
    RenderSystem* rs = RenderSystem::current();
    if (!rs) {
        Debug::LogError("screen capture: nothing is drawn in this run");
        return;
    }
    if (filename.empty()) {
        Debug::LogError("screen capture: no file name");
        return;
    }
    rs->RequestCapture(Path::Combine(Application::persistentDataPath(), filename));
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    RenderSystem* rs = RenderSystem::current();
    // Null means no render system is running; unlike the file capture, this logs nothing.
    if (!rs) return nullptr;
    return rs->DrawToTexture();
}

}  // namespace platform
