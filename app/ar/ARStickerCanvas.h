#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ar/ARTracking.h"
#include "app/state/TrailData.h"
#include "platform/core/Component.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/ImageTracker.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"

namespace app {

class ARStickerCanvas;

// Scene 3's controller: a loss never brings the scanning overlay back; closing
// the sticker panel does.
class AR_BaseController_AV11 : public AR_BaseController {
public:
    bool stitcherFound = false;
    void SetStickerFound(bool flag) { stitcherFound = flag; }
    void On_Lost(AR_BaseTracker* tracker) override;
};

// One sticker target; found, it unlocks its collectable at once.
class AR_BaseTracker_AV11 : public AR_BaseTracker {
public:
    platform::Ref<ARStickerCanvas> stickerCanvas;
    platform::Ref<Kest::KUI_ButtonText> collectButton;

    void OnTargetFound() override;
    void OnTargetLost() override;
};

// Scene 3: the safety prompt, the scan prompt, the found sticker's panel.
class ARStickerCanvas : public platform::Component {
public:
    platform::Ref<KToggle> canvasToggle, canvasBackgroundToggle, worldStickerToggle, stickerToggle, UIToggle;
    platform::Ref<AR_BaseController_AV11> _Controller;
    std::shared_ptr<platform::TextAsset> _AV11Json;
    AV11Data _AV11Data;
    platform::Ref<platform::Image> ARImage;
    platform::Ref<platform::RichTextLabel> stickerName;
    std::shared_ptr<platform::AudioClip> collectedAllAudio;
    std::vector<std::shared_ptr<platform::AudioClip>> audioClips;
    platform::Ref<platform::AudioSource> audioSource;
    std::shared_ptr<platform::AudioClip> sfxClip;
    platform::Ref<KToggle> arPromptLoopToggle, arPropmtFade;
    std::function<void()> onCallback;
    platform::Ref<platform::ImageTracker> trackerFrameFilter;
    platform::Ref<KToggle> safetyPrompt;

    void SafetyPromptClose();
    void OnSafetyPromptSlideOff();
    void StopPromptLoop();
    // False (and nothing done) when the sticker cannot be collected here.
    bool StickerCollected(int id);
    void ShowArSticker(std::function<void()> callback);
    void StickerFound(int id);
    bool SetData(int id);
    void PlaySoundEffect();
    void PlaySuccessAudio();
    void CloseSticker();
    void CloseSticker(std::function<void()> callback);
    void ReturnToAV11();
    void ReturnToCollectables();
    void ShowArSticker();
    void HideArSticker();
    void enableTracking(bool flag);
    // A find is being shown (the wait, then the panel): another waits its turn.
    bool busy() const { return busy_; }

protected:
    void Awake() override;
    void Start() override;

private:
    const KidsTrailData* Record(int id) const;
    void FirstScanPrompt(bool recognitionAfter);
    platform::TaskHandle wait_;
    bool busy_ = false;
};

// Locks and unlocks a set of buttons named after collectables.
class Collectables_Controller : public platform::Component {
public:
    std::vector<platform::Ref<Kest::KUI_TButton>> collectables;

    void SetLockState(const std::string& name);
    void SetUnlockState(const std::string& name);
    void LockAll();
    void UnlockAll();
    bool GetCollectableState(const std::string& name) const;
    void LockCollectable(const std::string& name);
    void UnlockCollectable(const std::string& name);

protected:
    void Awake() override;

private:
    void SetState(const std::string& name, bool unlocked);
};

}  // namespace app
