#pragma once

#include <memory>

#include "app/screens/TrailPages.h"
#include "app/state/TrailData.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"

namespace platform {
class Image;
class RichTextLabel;
}  // namespace platform

namespace Kest {
class KDTouchScale;
class KTouchUIPan;
class KTouchManagerBase;
class KUI_MediaPlayer;
class KUI_Transcript;
}  // namespace Kest

class KToggle;

namespace app {

class Pref;

// The audio trail page: one panel with its picture, description, number and
// narration, an enlarged picture to pinch, and the way to the camera-code scene.
class AV9Canvas : public AudioTrailPage {
public:
    platform::Ref<platform::RichTextLabel> title, info, tapestryID;
    // On the page, not filled by it.
    platform::Ref<platform::RichTextLabel> stitcherName, date;
    platform::Ref<platform::Image> mainImage;
    platform::Ref<platform::Image> imageEnlarge;
    // Drags the zoomed picture about; may be empty.
    platform::Ref<Kest::KTouchUIPan> imagePan;
    platform::Ref<Kest::KUI_MediaPlayer> mediaPlayer;
    // The narration's words under the player (may be none).
    platform::Ref<Kest::KUI_Transcript> transcript;
    platform::Ref<KToggle> backgroundToggle;
    // Shown only for panels without a printed code.
    platform::Ref<KToggle> QRPanelToggle;
    platform::Ref<KToggle> enlargeImageBackMov, enlargeImageBackFade, enlargeImageFade;
    platform::Ref<Kest::KDTouchScale> kDTouchScale;
    platform::Ref<KToggle> rateBoxBackgroundToggle;
    std::shared_ptr<AudioDataAV9> data;
    platform::Ref<Pref> pref;
    platform::Ref<Kest::KTouchManagerBase> touchBase;

    void setData(std::shared_ptr<AudioDataAV9> data) override;
    void Show() override;
    void QuickShow() override;
    void Hide();
    void GoToQrScene();
    void SetSelectedQRTapestry(std::shared_ptr<AudioDataAV9> data);
    void QrScaned();
    void ShowEnlargedImage();
    void HideEnlargedImage();

protected:
    void Awake() override;
    // The mouse wheel zooms the enlarged picture.
    void Update() override;

private:
    platform::ListenerId narrationListener_ = 0;
};

}  // namespace app
