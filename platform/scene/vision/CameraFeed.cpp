/*
 * Shows the vision server's latest camera frame on a raw image stretched over the parent. Enabling
 * the component registers a live feed, which is what makes the server open the camera. Each
 * LateUpdate then pulls the latest frame, copies its pixels only when the frame version has moved,
 * and works out the crop again even if it has not, since the rectangle may have changed shape.
 */
#include "platform/scene/vision/CameraFeed.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/vision/VisionServer.h"

namespace platform {

RawImage* CameraFeed::image() const { return image_.get(); }

void CameraFeed::Awake() {
    RawImage* raw = GetComponent<RawImage>();
    if (!raw) raw = gameObject()->AddComponent<RawImage>();
    raw->SetColor(Color::black());
    raw->raycastTarget = false;  // a backdrop: taps go to the controls over it
    image_.Reset(raw);
    if (RectTransform* r = raw->rectTransform()) {
        r->SetAnchors({0, 0}, {1, 1});
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
    }
}

// The facing must stay the same between these two calls: the server counts front feeds separately,
// and goes by the facing passed each time.
void CameraFeed::OnEnable() { VisionServer::Get().FeedLive(true, facing); }
void CameraFeed::OnDisable() { VisionServer::Get().FeedLive(false, facing); }

void CameraFeed::LateUpdate() {
    RawImage* raw = image_.get();
    if (!raw) return;
    VisionServer& vs = VisionServer::Get();
    FramePtr f = vs.latestFrame();
    if (!f || f->empty()) {
        raw->SetTexture(nullptr);
        raw->SetColor(Color::black());
        // The server raises its version before a frame can be seen here, so 0 matches no frame and
        // the next picture is copied.
        shown_ = 0;
        return;
    }
    if (vs.frameVersion() != shown_) {
        shown_ = vs.frameVersion();
        // The texture is kept while the frame size stays the same, and made anew when it changes.
        if (!texture_ || texture_->width() != f->width || texture_->height() != f->height)
            texture_ = Texture2D::Create(f->width, f->height, "CameraFeed");
        Color32* out = texture_->mutableTopDownPixels();
        const uint8_t* in = f->rgb.data();
        for (size_t i = 0, n = size_t(f->width) * f->height; i < n; ++i, in += 3) out[i] = {in[0], in[1], in[2], 255};
        texture_->Apply();
        raw->SetTexture(texture_);
        raw->SetColor(Color::white());
    }
    // Cover the rectangle: crop the picture's longer side, keep its proportions.
    Rect r = raw->rectTransform() ? raw->rectTransform()->rect() : Rect{};
    // An empty rectangle has no aspect; this keeps zero out of the divisions below.
    if (r.width <= 0 || r.height <= 0) return;
    float rectAspect = r.width / r.height, frameAspect = float(f->width) / float(f->height);
    // A 1920x1080 frame (1.78) in a square (1.0) gives w = 0.5625, starting at 0.21875: the middle
    // is shown at full height.
    if (frameAspect > rectAspect) {
        float w = rectAspect / frameAspect;
        raw->uvRect = {(1 - w) / 2, 0, w, 1};
    } else {
        float h = frameAspect / rectAspect;
        raw->uvRect = {0, (1 - h) / 2, 1, h};
    }
}

}  // namespace platform
