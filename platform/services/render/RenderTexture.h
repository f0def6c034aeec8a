#pragma once

#include <memory>
#include <string>

#include "platform/core/Color.h"
#include "platform/services/render/Texture.h"

namespace platform {

class Painter;

// A texture that cameras draw into (Camera::targetTexture) and that images
// show like any other. Drawing is back to front, without a depth buffer, so
// clearing fills the colour only. The active render target is where drawing
// outside a camera goes; none means the screen.
class RenderTexture : public Texture2D {
public:
    static std::shared_ptr<RenderTexture> Create(int width, int height, std::string name = "");
    ~RenderTexture() override;

    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // Fills the texture with the colour, as the active target, then makes the
    // previous target active again.
    void Clear(Color clearColor);

    // Internal: the surface cameras draw this texture on.
    Painter& painter();

private:
    std::unique_ptr<Painter> painter_;
};

}  // namespace platform
