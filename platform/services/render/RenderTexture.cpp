/*
 * Keeps the drawing surface behind a texture and the one process-wide active target; Clear
 * switches that target for its own duration and then puts the old one back.
 */
#include "platform/services/render/RenderTexture.h"

#include "platform/services/render/Painter.h"

namespace platform {

namespace {
RenderTexture* gActive = nullptr;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, std::string name) {
    auto t = std::make_shared<RenderTexture>();
    t->SetName(std::move(name));
    t->Reinitialize(width > 0 ? width : 1, height > 0 ? height : 1);
    return t;
}

RenderTexture::~RenderTexture() {
    // Otherwise the active target would point at a destroyed texture.
    if (gActive == this) gActive = nullptr;
}

RenderTexture* RenderTexture::active() { return gActive; }
void RenderTexture::SetActive(RenderTexture* target) { gActive = target; }

void RenderTexture::Clear(Color clearColor) {
    RenderTexture* previous = gActive;
    gActive = this;
    Fill(Color32::FromColor(clearColor));
    Apply();
    gActive = previous;
}

Painter& RenderTexture::painter() {
    // Made on first use and again after a size change, which ends references returned earlier.
    if (!painter_ || painter_->width() != width() || painter_->height() != height())
        painter_ = Painter::CreateOffscreen(width(), height());
    return *painter_;
}

}  // namespace platform
