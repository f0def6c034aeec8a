/*
 * Runs the code-scanning page: it prompts the user, looks for the printed code of the chosen
 * panel, then opens a page with a zooming picture and its narration. The canvas loads the panel
 * and switches recognition, the tracker turns a find into the opening sequence, and the player
 * keeps audio and zoom together. Most of the work is a chain of toggle animations, each started
 * from the end callback of the one before. These callbacks hold Refs and test them again, because
 * the scene may close in the middle of a chain. Recognition is off while the page is open and
 * returns when HidePage has finished.
 */
#include "app/ar/QRSceneCanvas.h"

#include "app/ar/TrackerModules.h"
#include "app/scenes/GuideScenes.h"
#include "app/state/AppData.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "app/state/Usage.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/RectTransform.h"
#include "toolkit/animation/KCouroutine.h"
#include "toolkit/animation/TM_Transform.h"

namespace app {

using platform::Debug;

// ---------------------------------------------------------------- player

void KUI_MediaPlayer_QR::SetNewClip() {
    if (platform::AudioSource* s = audioSource.get()) {
        s->SetClip(audioClip);
        s->SetTime(0);
    }
}

// The button is flipped, not set, so Play and Pause must alternate or it falls out of step with
// the audio. PlayPause ensures this through isPlaying; a direct caller has to check the flag
// itself, as HidePage does.
void KUI_MediaPlayer_QR::Play() {
    if (KToggle* t = playPauseToggle.get()) t->Toggle();
    if (platform::AudioSource* s = audioSource.get()) s->Play();
    if (KToggle* c = backgroundCircle.get()) c->StartLoop();
    // A zoom already under way is not started again; QRFoundAnimation shows it just before calling
    // Play.
    if (QRSceneCanvas* canvas = qrCanvas.get())
        if (KToggle* zoom = canvas->imageScaleToggle.get(); zoom && !zoom->animating) canvas->PlayZoom();
    isPlaying = true;
}

void KUI_MediaPlayer_QR::Pause() {
    if (platform::AudioSource* s = audioSource.get()) s->Pause();
    if (QRSceneCanvas* canvas = qrCanvas.get()) canvas->PauseZoom();
    if (KToggle* t = playPauseToggle.get()) t->Toggle();
    // The circle is let go according to how far its loop has come. At a progress of 0.3 it runs
    // back to hidden; at 0.7 it first completes its showing and is then hidden in one step.
    if (KToggle* c = backgroundCircle.get()) {
        c->StopLoop();
        if (c->progress < 0.5f) {
            c->Hide();
        } else {
            platform::Ref<KToggle> circle(c);
            c->Show([circle] {
                if (circle) circle->QuickHide();
            });
        }
    }
    isPlaying = false;
}

void KUI_MediaPlayer_QR::PlayPause() { isPlaying ? Pause() : Play(); }

// Rewinds and clears the playing state but does not halt the source, so a clip that is sounding
// has to be paused first.
void KUI_MediaPlayer_QR::ResetClip() {
    isPlaying = false;
    if (KToggle* t = playPauseToggle.get()) t->Hide();
    SetNewClip();
}

// ---------------------------------------------------------------- tracker

void AR_BaseTracker_AV9::OnTargetFound() {
    if (AR_BaseController* c = _Controller.get()) c->QRFound = true;
    // A loss still pending from before this find must not reach the modules
    // during the transition; and stopping recognition reports this very code
    // as lost though it is still in view: that loss is not passed on, so the
    // modules hear found, not lost, delayed loss and then found.
    CancelDelayedLoss();
    if (QRSceneCanvas* canvas = QRCanvas.get()) {
        // The flag is up only during this call, so it holds back losses reported from inside it. A
        // loss arriving later goes on to the base class as usual.
        stoppingRecognition_ = true;
        canvas->enableTracking(false);
        stoppingRecognition_ = false;
        canvas->StopPromptLoop();
    }
    if (const auto& panel = QRCanvas ? QRCanvas->data : nullptr) usage::CodeFound(panel->id);
    StartCoroutine(Found());
}

void AR_BaseTracker_AV9::OnTargetLost() {
    if (stoppingRecognition_) return;
    AR_BaseTracker::OnTargetLost();
}

// Opens the page after half a second, in order: the corners, QRTransition, then the background and
// the news to listeners, controller and modules. Modules hear of the find only at the end of this
// chain, not from OnTargetFound. Without the canvas or its corner toggle the chain ends before any
// of that.
platform::FrameTask AR_BaseTracker_AV9::Found() {
    co_await platform::WaitForSeconds{0.5f};
    QRSceneCanvas* canvas = QRCanvas.get();
    KToggle* corner = canvas ? canvas->cornerScaleToggle.get() : nullptr;
    if (!canvas || !corner) co_return;
    platform::Ref<AR_BaseTracker_AV9> self(this);
    corner->Show([self] {
        AR_BaseTracker_AV9* me = self.get();
        QRSceneCanvas* c = me ? me->QRCanvas.get() : nullptr;
        if (!c) return;
        c->QRTransition([self] {
            AR_BaseTracker_AV9* me = self.get();
            QRSceneCanvas* c = me ? me->QRCanvas.get() : nullptr;
            if (!c) return;
            me->onTracking.Invoke();
            if (c->backgroundToggle) c->backgroundToggle->Show();
            platform::Ref<QRSceneCanvas> canvasRef(c);
            if (KToggle* q = c->QRImageToggle.get())
                q->Hide([canvasRef] {
                    QRSceneCanvas* cc = canvasRef.get();
                    if (!cc) return;
                    // These overlays are removed only once the code image has hidden, and the
                    // page's own animation starts after them.
                    if (cc->cornerScaleToggle) cc->cornerScaleToggle->QuickHide();
                    if (cc->panelSizeToggle) cc->panelSizeToggle->QuickHide();
                    cc->QRFoundAnimation();
                });
            // Cancelled a second time because a loss may have been reported during the animations
            // above; its delay must not run out after the modules have been told of the find.
            me->CancelDelayedLoss();
            if (AR_BaseController* controller = me->_Controller.get()) controller->On_Track(me);
            me->TellModulesFound();
        });
    });
}

// ---------------------------------------------------------------- canvas

void QRSceneCanvas::Awake() {
    // Must be done before Start, whose SetData reads both the panel and imageScaleMod.
    data = AppData::Data().selectedAV9Audio;
    if (!data) Debug::LogError("QRSceneCanvas: no panel was chosen on the audio page", this);
    if (AR_BaseTracker_AV9* tracker = baseTracker.get()) {
        const std::string code = data ? data->QRCodeName : std::string();
        // The code's name comes from the content: a plain name only, never a path.
        if (code.empty() || !platform::Path::IsPlainFileName(code) || code.find('\\') != std::string::npos) {
            Debug::LogError("QRSceneCanvas: '" + code + "' is not a code name; recognition stays off", this);
            tracker->imageFileSource = {};
        } else {
            tracker->imageFileSource = {code + ".png", code};
        }
    }
    for (KToggle* t : {backgroundToggle.get(), imageFadeToggle.get(), imageScaleToggle.get(), pageObjectsToggle.get()})
        if (t) t->QuickHide();
    if (KToggle* zoom = imageScaleToggle.get()) imageScaleMod = zoom->GetModuleOfType<TM_TR_Scale>();
    // Keeps recognition off until Start decides whether the prompt comes first.
    enableTracking(false);
}

// Fades the prompt in, loops it, fades it out and then calls the continuation, which may be empty.
// Without a fade toggle the continuation runs at once; without a loop toggle the fade-out follows
// directly. If the canvas goes away meanwhile, the continuation is dropped.
void QRSceneCanvas::PromptTwice(std::function<void()> then) {
    KToggle* fade = arFadeToggle.get();
    if (!fade) {
        if (then) then();
        return;
    }
    platform::Ref<QRSceneCanvas> self(this);
    fade->Show([self, then] {
        QRSceneCanvas* me = self.get();
        KToggle* loop = me ? me->arPromptLoopToggle.get() : nullptr;
        auto end = [self, then] {
            QRSceneCanvas* m = self.get();
            if (!m || !m->arFadeToggle) return;
            m->arFadeToggle->Hide([then] {
                if (then) then();
            });
        };
        if (!loop) return end();
        loop->StartLoop(2, nullptr, nullptr, end);
    });
}

void QRSceneCanvas::Start() {
    SetData();
    AppData& progress = AppData::Data();
    if (progress.QRScanPrompted) {
        enableTracking(true);
        return;
    }
    platform::Ref<QRSceneCanvas> self(this);
    PromptTwice([self] {
        if (QRSceneCanvas* me = self.get()) me->enableTracking(true);
    });
    // Marked and saved as the prompt begins, not when it ends, so leaving halfway still counts as
    // prompted and the next visit starts recognition immediately.
    progress.QRScanPrompted = true;
    AppData::SaveData();
}

void QRSceneCanvas::SetData() {
    if (!data) return;
    if (title) title->SetText(data->title);
    auto picture = Pref::GetTapestryCardSprite(data->zoomImageName);
    if (image) {
        image->SetSprite(picture);
        // Scaling works around the pivot, so this decides which part of the picture the zoom
        // closes in on.
        image->GetComponent<platform::RectTransform>()->SetPivot(data->zoomPivot);
    }
    if (panelAnimImage) panelAnimImage->SetSprite(picture);
    SetZoomInOut(data->zoomIn);
    if (summary) summary->SetText(data->summary);
    if (KUI_MediaPlayer_QR* player = mediaPlayer.get()) {
        player->audioClip = Pref::GetAudioFile(data->audioFile2);
        if (player->audioClip) {
            player->SetNewClip();
            player->ResetClip();
            // The zoom lasts as long as the narration: a clip of 40 seconds gives a zoom of 40
            // seconds.
            if (KToggle* zoom = imageScaleToggle.get()) zoom->time = player->audioClip->length();
        }
    }
}

// Sets the two ends of the zoom. With the default values, true runs from scale 1 to 1.6 and false
// from 1.6 down to 1. The hide at the end puts the picture at its starting scale straight away.
void QRSceneCanvas::SetZoomInOut(bool zoomIn) {
    if (imageScaleMod) {
        imageScaleMod->scaleOff = zoomIn ? zoomOutValue : zoomInValue;
        imageScaleMod->scaleOn = zoomIn ? zoomInValue : zoomOutValue;
    }
    if (KToggle* zoom = imageScaleToggle.get()) zoom->QuickHide();
}

void QRSceneCanvas::enableTracking(bool track) {
    if (platform::ImageTracker* t = trackerFrameFilter.get()) t->SetEnabled(track);
}

void QRSceneCanvas::StopPromptLoop() {
    KToggle* loop = arPromptLoopToggle.get();
    if (!loop) return;
    loop->StopLoop();
    if (loop->progress < 0.5f) {
        loop->Hide();
        return;
    }
    platform::Ref<QRSceneCanvas> self(this);
    loop->Show([self] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        if (me->arPromptLoopToggle) me->arPromptLoopToggle->QuickHide();
        if (me->arFadeToggle) me->arFadeToggle->Hide();
    });
}

// Shows the code image, enlarges the panel, waits half a second and calls back. A missing toggle
// shortens the way but the callback still comes; if the canvas is gone, it does not.
void QRSceneCanvas::QRTransition(std::function<void()> callback) {
    KToggle* code = QRImageToggle.get();
    if (!code) {
        if (callback) callback();
        return;
    }
    platform::Ref<QRSceneCanvas> self(this);
    code->Show([self, callback] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        KCouroutine::Start_WaitDo(
            0,
            [self, callback] {
                QRSceneCanvas* m = self.get();
                KToggle* size = m ? m->panelSizeToggle.get() : nullptr;
                if (!size) {
                    if (callback) callback();
                    return;
                }
                size->Show([self, callback] {
                    if (QRSceneCanvas* mm = self.get())
                        KCouroutine::Start_WaitDo(
                            0.5f,
                            [callback] {
                                if (callback) callback();
                            },
                            mm);
                });
            },
            me);
    });
}

// The picture fades in, then the page objects, and only then do zoom and narration start together.
// A missing toggle skips its own step and the rest goes on.
void QRSceneCanvas::QRFoundAnimation() {
    platform::Ref<QRSceneCanvas> self(this);
    auto startZoomAndNarration = [self] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        if (me->imageScaleToggle) me->imageScaleToggle->Show();
        if (me->mediaPlayer) me->mediaPlayer->Play();
    };
    auto showPage = [self, startZoomAndNarration] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        if (me->pageObjectsToggle) me->pageObjectsToggle->Show(startZoomAndNarration);
        else startZoomAndNarration();
    };
    if (KToggle* fade = imageFadeToggle.get()) fade->Show(showPage);
    else showPage();
}

void QRSceneCanvas::PlayZoom() {
    if (KToggle* zoom = imageScaleToggle.get()) zoom->Show();
}

void QRSceneCanvas::PauseZoom() {
    if (KToggle* zoom = imageScaleToggle.get()) zoom->ForceKillAll();
}

void QRSceneCanvas::HidePage() {
    // Paused before the page starts to hide, so the narration does not talk over the closing
    // animation.
    if (KUI_MediaPlayer_QR* player = mediaPlayer.get(); player && player->isPlaying) player->Pause();
    KToggle* page = backgroundToggle.get();
    if (!page) return;
    platform::Ref<QRSceneCanvas> self(this);
    page->Hide([self] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        for (KToggle* t : {me->imageFadeToggle.get(), me->imageScaleToggle.get(), me->pageObjectsToggle.get()})
            if (t) t->QuickHide();
        if (AR_BaseTracker_AV9* tracker = me->baseTracker.get())
            if (AR_BaseController* c = tracker->_Controller.get()) {
                // Cleared before On_Lost, so the controller no longer counts the code as found
                // when it handles the loss.
                c->QRFound = false;
                c->On_Lost(tracker);
            }
        // Recognition returns only after the page has gone; a code still in view would otherwise
        // open it again during the closing.
        me->enableTracking(true);
        if (me->mediaPlayer) me->mediaPlayer->ResetClip();
    });
}

void QRSceneCanvas::SafetyPromptClose() {
    KToggle* safety = safetyPrompt.get();
    platform::Ref<QRSceneCanvas> self(this);
    // Recognition starts here without waiting for a prompt to finish, unlike the first visit in
    // Start.
    auto after = [self] {
        QRSceneCanvas* me = self.get();
        if (!me) return;
        if (!AppData::Data().QRScanPrompted) me->PromptTwice(nullptr);
        me->enableTracking(true);
    };
    if (safety) safety->Hide(after);
    else after();
}

void QRSceneCanvas::ReturnToAV9() {
    Debug::Log("Returning back to AV9", this);
    SceneChanger::LoadScene(GuideScene::Main);
}

}  // namespace app
