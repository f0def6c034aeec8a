/*
 * Declares the page shown for a scanned panel code, its tracker and its narration player. The
 * canvas refers to both of the others and they refer back to it, so control passes both ways: the
 * tracker drives the canvas's animations, the canvas resets the player, and the player starts and
 * halts the canvas's zoom.
 */
#pragma once

#include <memory>
#include <string>

#include "app/ar/ARTracking.h"
#include "app/state/TrailData.h"
#include "platform/core/Component.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/vision/ImageTracker.h"
#include "toolkit/animation/KToggle.h"

// Declared outside the namespace, where the type lives; a pointer member needs no more than this.
class TM_TR_Scale;

namespace app {

class QRSceneCanvas;

// The code scene's small player: the second narration, and the picture's zoom with it.
class KUI_MediaPlayer_QR : public platform::Component {
public:
    platform::Ref<platform::AudioSource> audioSource;
    std::shared_ptr<platform::AudioClip> audioClip;
    platform::Ref<KToggle> playPauseToggle;
    // Kept by Play, Pause and ResetClip, not read from the audio source.
    bool isPlaying = false;
    platform::Ref<KToggle> backgroundCircle;
    platform::Ref<QRSceneCanvas> qrCanvas;

    virtual void Play();
    virtual void Pause();
    void PlayPause();
    void SetNewClip();
    void ResetClip();

protected:
    // Works in either order with the canvas's SetData, which hands over the clip again once it has
    // one.
    void Start() override { SetNewClip(); }
};

// The code of the chosen audio-trail panel: found, it stops recognition and
// opens the panel's zoom page.
class AR_BaseTracker_AV9 : public AR_BaseTracker {
public:
    platform::Ref<QRSceneCanvas> QRCanvas;

    void OnTargetFound() override;
    void OnTargetLost() override;

private:
    platform::FrameTask Found();
    // True only while OnTargetFound is switching recognition off.
    bool stoppingRecognition_ = false;
};

// Scene 2: scanning the printed code beside an audio-trail panel.
class QRSceneCanvas : public platform::Component {
public:
    // Null when no panel was chosen, so each use has to test it.
    std::shared_ptr<AudioDataAV9> data;
    platform::Ref<platform::RichTextLabel> title, summary;
    platform::Ref<platform::Image> image, panelAnimImage;
    platform::Ref<KUI_MediaPlayer_QR> mediaPlayer;
    platform::Ref<AR_BaseTracker_AV9> baseTracker;
    platform::Ref<platform::ImageTracker> trackerFrameFilter;
    platform::Ref<KToggle> backgroundToggle, imageFadeToggle, imageScaleToggle, pageObjectsToggle;
    platform::Ref<KToggle> QRImageToggle, panelSizeToggle, cornerScaleToggle;
    platform::Ref<KToggle> arPromptLoopToggle, arFadeToggle;
    platform::Ref<KToggle> safetyPrompt;
    platform::Vector3 zoomOutValue{1, 1, 1};
    platform::Vector3 zoomInValue{1.6f, 1.6f, 1};
    // Borrowed from imageScaleToggle in Awake and not owned; stays null without that toggle.
    TM_TR_Scale* imageScaleMod = nullptr;

    void enableTracking(bool track);
    void StopPromptLoop();
    void QRTransition(std::function<void()> callback);
    void QRFoundAnimation();
    void PlayZoom();
    void PauseZoom();
    void HidePage();
    void SafetyPromptClose();
    void ReturnToAV9();
    void SetData();
    void SetZoomInOut(bool zoomIn);

protected:
    void Awake() override;
    void Start() override;

private:
    void PromptTwice(std::function<void()> then);
};

}  // namespace app
