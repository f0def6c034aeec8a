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
class KUI_MediaPlayer;
class KUI_Transcript;
}

class KToggle;

namespace app {

// The panel trail page: one panel with its stitcher, date, number and narration.
class AV10Canvas : public PanelTrailPage {
public:
    platform::Ref<platform::RichTextLabel> title, mediaPlayerTitle;
    platform::Ref<platform::Image> mainImage;
    platform::Ref<platform::RichTextLabel> info, date, stichersName, tapestryID;
    platform::Ref<KToggle> backgroundToggle;
    platform::Ref<Kest::KUI_MediaPlayer> mediaPlayer;
    // The narration's words under the player (may be none).
    platform::Ref<Kest::KUI_Transcript> transcript;
    std::shared_ptr<AudioData> data;

    void setData(std::shared_ptr<AudioData> data) override;
    // Plays the opening again even when the page is open.
    void Show() override;
    void Hide();
    void HasUnlocked();

private:
    platform::ListenerId narrationListener_ = 0;
};

}  // namespace app
