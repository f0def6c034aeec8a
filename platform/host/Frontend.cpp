/*
 * Builds the parts of a runtime that face the visitor, tells the main loop how long it may sleep
 * between frames, and saves a last picture at the end. Installation checks the script, the
 * screenshot folder and the drawing surface before handing any subsystem to the runtime. The later
 * functions find the renderer through that runtime, so they depend on it still being there.
 */
#include "platform/host/Frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Files.h"
#include "platform/core/Runtime.h"
#include "platform/services/audio/AudioServer.h"
#include "platform/services/input/InputSystem.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/vision/VisionServer.h"
#include "platform/scene/world/Physics.h"

namespace platform {

// Each failing return comes before the first AddSubsystem, so a non-zero code leaves the runtime
// without any of these subsystems.
int InstallFrontend(Runtime& rt, const FrontendOptions& o, const std::string& program) {
    std::optional<Script> script;
    if (!o.scriptPath.empty()) {
        if (!Files::Exists(o.scriptPath)) {
            std::fprintf(stderr, "%s: cannot read the script '%s'\n", program.c_str(), o.scriptPath.c_str());
            return 2;
        }
        std::string error;
        script = Script::Load(o.scriptPath, &error);
        if (!script) {
            std::fprintf(stderr, "%s: script %s\n", program.c_str(), error.c_str());
            return 1;
        }
    }
    if (!o.screenshotDir.empty()) {
        std::string error;
        if (!Files::CreateDirectories(o.screenshotDir, &error)) {
            std::fprintf(stderr, "%s: cannot make the screenshots folder '%s': %s\n", program.c_str(),
                         o.screenshotDir.c_str(), error.c_str());
            return 2;
        }
    }
    std::unique_ptr<RenderSystem> render;
    if (o.headless) {
        render = RenderSystem::CreateHeadless(std::make_unique<SceneRenderer>(), o.width, o.height);
        if (!render) {
            std::fprintf(stderr, "%s: cannot make the offscreen surface\n", program.c_str());
            return 1;
        }
    } else {
        std::string error;
        render = RenderSystem::CreateWindowed(std::make_unique<SceneRenderer>(), o.title, o.width, o.height, &error, o.kiosk);
        if (!render) {
            std::fprintf(stderr, "%s: cannot open a window: %s (run with --headless without a display)\n",
                         program.c_str(), error.c_str());
            return 1;
        }
    }
    auto input = std::make_unique<InputSystem>();
    // Taken before the unique_ptr is moved away, because the script player needs the input system
    // too. It is a borrowed pointer: the runtime owns the object after AddSubsystem.
    InputSystem* inputPtr = input.get();
    // Has to happen while render still holds the renderer; the move into the runtime below empties
    // it.
    if (render->hasWindow()) input->AttachWindow(render.get());
    input->SetKiosk(o.kiosk);
    if (script) rt.AddSubsystem(std::make_unique<ScriptPlayer>(std::move(*script), inputPtr, o.screenshotDir, o.headless));
    rt.AddSubsystem(std::move(input));
    rt.AddSubsystem(std::make_unique<PhysicsSystem>());
    rt.AddSubsystem(std::make_unique<UISystem>());
    rt.AddSubsystem(std::move(render));
    return 0;
}

// Returns 0 at the first sign of activity, cheapest answers first. Otherwise the wait is capped:
// work due in 3 seconds gives 0.25, work due in 0.1 gives 0.1. Without a renderer it also returns
// 0.
double IdleSeconds(Runtime& rt) {
    RenderSystem* rs = rt.GetSubsystem<RenderSystem>();
    if (!rs || rs->lastFrameDrawn()) return 0;
    double work = rt.SecondsUntilWork();
    if (work <= 0) return 0;
    if (AudioServer::Get().anySounding()) return 0;
    if (Texture2D::pendingDecodes() > 0) return 0;  // pictures to show as they arrive
    // A camera in use brings pictures (and what is recognised in them) on its own time.
    if (auto* vision = rt.GetSubsystem<VisionServer>(); vision && vision->cameraInUse()) return 0;
    return std::min(work, kIdleHeartbeatSeconds);
}

void WaitForWindowEvent(double seconds) {
    if (seconds <= 0) return;
    // Rounding up keeps a short wait from becoming a timeout of 0, which would return at once:
    // 0.0004 seconds becomes 1 ms. The null pointer asks SDL to leave the event in the queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000.0)));
}

// Draws afresh into a texture, so it must run before the runtime is shut down.
void FinishFrontend(Runtime& rt, const FrontendOptions& o) {
    if (o.screenshotDir.empty()) return;
    RenderSystem* rs = rt.GetSubsystem<RenderSystem>();
    if (!rs) return;
    auto shot = rs->DrawToTexture();
    // A failed drawing becomes an empty buffer, so it shares the failure branch with a failed
    // encoding.
    auto png = shot ? shot->EncodeToPNG() : std::vector<uint8_t>{};
    std::string path = Path::Combine(o.screenshotDir, "final.png");
    std::string error;
    if (png.empty() || !Files::WriteAllBytes(path, png.data(), png.size(), &error))
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
}

}  // namespace platform
