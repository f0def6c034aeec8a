/*
 * Carries a found sticker from its first sighting to the closed panel. A tracker's find is turned
 * away while the canvas is busy; otherwise the canvas saves the sticker as unlocked, raises the
 * world sticker and, after a timed wait, fills and opens the panel. Image tracking is off behind
 * the open panel and comes back when closing has finished. The steps are chained through toggle
 * callbacks, which look the canvas up again through a Ref because it may be gone by then. The
 * collectables buttons at the end work separately, by object name.
 */
#include "app/ar/ARStickerCanvas.h"

#include "app/ar/TrackerModules.h"
#include "app/scenes/GuideScenes.h"
#include "app/state/AppData.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "toolkit/animation/KCouroutine.h"

namespace app {

using platform::Debug;

// ---------------------------------------------------------------- controller and tracker

void AR_BaseController_AV11::On_Lost(AR_BaseTracker* tracker) { ClearCurrent(tracker); }

void AR_BaseTracker_AV11::OnTargetFound() {
    ARStickerCanvas* canvas = stickerCanvas.get();
    if (!canvas) return;
    if (canvas->busy()) {
        // One find at a time: the second sticker is found again once this one's panel closes.
        Debug::Log("Sticker " + std::to_string(ID) + " seen while another is being shown; it waits", this);
        return;
    }
    onTracking.Invoke();
    canvas->StopPromptLoop();
    // Unlocks and saves before the wait, so leaving the scene during it does not lose the sticker.
    // An ID without a record stops here, before the canvas is made busy for a panel that could not
    // open.
    if (!canvas->StickerCollected(ID)) return;
    platform::Ref<ARStickerCanvas> canvasRef(canvas);
    const int id = ID;
    canvas->ShowArSticker([canvasRef, id] {
        if (ARStickerCanvas* c = canvasRef.get()) c->StickerFound(id);
    });
    CancelDelayedLoss();
    if (AR_BaseController* c = _Controller.get()) c->On_Track(this);
    TellModulesFound();
}

void AR_BaseTracker_AV11::OnTargetLost() {
    BaseLost();
    // While a find is being shown the world sticker stays up; StickerFound's chain hides it once
    // the panel background is in place.
    if (ARStickerCanvas* canvas = stickerCanvas.get())
        if (KToggle* sticker = canvas->worldStickerToggle.get(); sticker && !canvas->busy()) sticker->Hide();
}

// ---------------------------------------------------------------- canvas

void ARStickerCanvas::Awake() {
    _AV11Data = ReadTrail<AV11Data>(_AV11Json ? _AV11Json->text() : std::string(), "AV11");
}

void ARStickerCanvas::Start() {
    if (KToggle* s = safetyPrompt.get()) s->Show();
    enableTracking(false);
}

void ARStickerCanvas::enableTracking(bool flag) {
    if (platform::ImageTracker* t = trackerFrameFilter.get()) t->SetEnabled(flag);
}

void ARStickerCanvas::FirstScanPrompt(bool recognitionAfter) {
    // Recorded before the prompt plays, so a prompt that is cut short is not shown again on the
    // next visit.
    AppData::Data().StickerScanPrompted = true;
    AppData::SaveData();
    platform::Ref<ARStickerCanvas> self(this);
    // Also reached directly when the fade is missing, so an incomplete prompt does not leave
    // recognition off. With recognitionAfter false the caller turns recognition on itself.
    auto finish = [self, recognitionAfter] {
        ARStickerCanvas* me = self.get();
        if (!me) return;
        if (KToggle* fade = me->arPropmtFade.get())
            if (platform::GameObject* parent = fade->gameObject()->parent()) parent->SetActive(false);
        if (recognitionAfter) me->enableTracking(true);
    };
    KToggle* fade = arPropmtFade.get();
    if (!fade) return finish();
    if (platform::GameObject* parent = fade->gameObject()->parent()) parent->SetActive(true);
    fade->Show([self, finish] {
        ARStickerCanvas* me = self.get();
        KToggle* loop = me ? me->arPromptLoopToggle.get() : nullptr;
        auto end = [self, finish] {
            ARStickerCanvas* m = self.get();
            if (!m || !m->arPropmtFade) return finish();
            m->arPropmtFade->Hide(finish);
        };
        if (!loop) return end();
        loop->StartLoop(2, nullptr, nullptr, end);
    });
}

void ARStickerCanvas::SafetyPromptClose() {
    platform::Ref<ARStickerCanvas> self(this);
    // On the first visit recognition waits until the scan prompt has finished; later it starts as
    // soon as the safety prompt is hidden.
    auto after = [self] {
        ARStickerCanvas* me = self.get();
        if (!me) return;
        if (AppData::Data().StickerScanPrompted) me->enableTracking(true);
        else me->FirstScanPrompt(true);
    };
    if (KToggle* s = safetyPrompt.get()) s->Hide(after);
    else after();
}

void ARStickerCanvas::OnSafetyPromptSlideOff() {
    // Here the prompt plays over running recognition, so a sticker can be found in the middle of
    // it; StopPromptLoop then clears it away.
    if (!AppData::Data().StickerScanPrompted) FirstScanPrompt(false);
    enableTracking(true);
}

void ARStickerCanvas::StopPromptLoop() {
    KToggle* loop = arPromptLoopToggle.get();
    if (!loop) return;
    loop->StopLoop();
    platform::Ref<ARStickerCanvas> self(this);
    auto closePrompt = [self] {
        ARStickerCanvas* me = self.get();
        if (!me || !me->arPropmtFade) return;
        if (platform::GameObject* parent = me->arPropmtFade->gameObject()->parent()) parent->SetActive(false);
    };
    // Takes the shorter way to a closed prompt. At progress 0.3 the loop runs back to hidden and
    // the parent is switched off; at 0.5 or 0.8 it first runs on to shown, is cut to hidden, and
    // the fade then closes.
    if (loop->progress < 0.5f) {
        loop->Hide(closePrompt);
        return;
    }
    loop->Show([self, closePrompt] {
        ARStickerCanvas* me = self.get();
        if (!me) return;
        if (me->arPromptLoopToggle) me->arPromptLoopToggle->QuickHide();
        if (me->arPropmtFade) me->arPropmtFade->Hide(closePrompt);
        else closePrompt();
    });
}

// With duplicate ids the first entry wins, and null entries are skipped. _AV11Data keeps ownership
// of the result; null means the id is unknown.
const KidsTrailData* ARStickerCanvas::Record(int id) const {
    for (const auto& r : _AV11Data.tapestryData.data)
        if (r && r->id == id) return r.get();
    return nullptr;
}

bool ARStickerCanvas::StickerCollected(int id) {
    const KidsTrailData* record = Record(id);
    if (!record) {
        Debug::LogError("Sticker " + std::to_string(id) + " has no panel in the kids' trail; it is not collected", this);
        enableTracking(true);
        return false;
    }
    AppData& progress = AppData::Data();
    KUnlockable& unlock = progress.av11Unlockables.GetOrAddUnlockable(id, record->title);
    // Only the first find counts. A sticker found a second time leaves av11VisitedNumber and the
    // usage report unchanged, though its panel still opens.
    if (!unlock.isUnlocked) {
        ++progress.av11VisitedNumber;
        usage::StickerCollected(id);
    }
    unlock.isUnlocked = true;
    AppData::SaveData();
    return true;
}

void ARStickerCanvas::ShowArSticker(std::function<void()> callback) {
    // Set before the wait starts, so that a second find during it cannot replace onCallback.
    busy_ = true;
    onCallback = std::move(callback);
    ShowArSticker();
    const float wait = AppData::Data().StickerScanPrompted ? 1.0f : 2.0f;
    platform::Ref<ARStickerCanvas> self(this);
    wait_ = KCouroutine::Start_WaitDo(
        wait,
        [self] {
            ARStickerCanvas* me = self.get();
            if (me && me->onCallback) {
                // Called through a copy, so the function stays alive even if onCallback is
                // assigned anew while it runs.
                auto callback = me->onCallback;
                callback();
            }
        },
        this);
}

bool ARStickerCanvas::SetData(int id) {
    const KidsTrailData* record = Record(id);
    if (!record) return false;
    Debug::Log("file name : " + record->collectableImage, this);
    if (ARImage) ARImage->SetSprite(Pref::GetCollectableSprite(record->collectableImage));
    if (stickerName) stickerName->SetText(record->title);
    sfxClip = platform::Resources::Load<platform::AudioClip>("Audio/SFX", record->audioFile);
    if (audioSource) audioSource->SetClip(sfxClip);
    return true;
}

void ARStickerCanvas::StickerFound(int id) {
    if (!SetData(id)) {
        // Without this release no panel would close to clear busy_, and later finds would be
        // turned away.
        busy_ = false;
        enableTracking(true);
        return;
    }
    if (KToggle* c = canvasToggle.get()) {
        c->gameObject()->SetActive(true);
        // The canvas appears at once; the background, the sticker and UIToggle then follow one
        // after another, each from the callback before it.
        c->QuickShow();
    }
    enableTracking(false);
    platform::Ref<ARStickerCanvas> self(this);
    auto shown = [self] {
        ARStickerCanvas* me = self.get();
        if (!me) return;
        if (me->worldStickerToggle) me->worldStickerToggle->Hide();
        auto stickerShown = [self] {
            ARStickerCanvas* m = self.get();
            if (!m) return;
            if (m->UIToggle) m->UIToggle->Show();
            if (m->_Controller) m->_Controller->stitcherFound = true;
            m->PlaySoundEffect();
            // Switched off again at the end, in case something turned tracking on while the
            // toggles were moving.
            m->enableTracking(false);
        };
        if (me->stickerToggle) me->stickerToggle->Show(stickerShown);
        else stickerShown();
    };
    if (KToggle* bg = canvasBackgroundToggle.get()) bg->Show(shown);
    else shown();
}

void ARStickerCanvas::PlaySoundEffect() {
    // The sticker's own sound is heard first, then the success sound over it.
    if (audioSource && sfxClip) audioSource->PlayOneShot(sfxClip);
    PlaySuccessAudio();
}

void ARStickerCanvas::PlaySuccessAudio() {
    const AppData& progress = AppData::Data();
    std::shared_ptr<platform::AudioClip> clip;
    // All collected means the visited count has reached the number of unlock entries: with 8
    // entries, 7 visited still gives a random clip and 8 gives collectedAllAudio. The test for an
    // empty list keeps 0 of 0 from counting as complete.
    if (progress.av11VisitedNumber >= static_cast<int>(progress.av11Unlockables.data.size()) &&
        !progress.av11Unlockables.data.empty()) {
        clip = collectedAllAudio;
    } else if (!audioClips.empty()) {
        clip = audioClips[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(audioClips.size())))];
    } else {
        Debug::LogWarning("ARStickerCanvas: no success sounds to play", this);
        return;
    }
    if (!audioSource || !clip) return;
    audioSource->PlayOneShot(clip);
    Debug::Log("Playing audio " + clip->name(), this);
}

void ARStickerCanvas::CloseSticker() {
    CloseSticker(nullptr);
}

void ARStickerCanvas::CloseSticker(std::function<void()> callback) {
    if (UIToggle) UIToggle->Hide();
    if (stickerToggle) stickerToggle->Hide();
    platform::Ref<ARStickerCanvas> self(this);
    // Runs when the background is gone, or at once if there is none. The given callback comes
    // last, when the canvas can already take the next find, and is dropped if the canvas no longer
    // exists.
    auto hidden = [self, callback] {
        ARStickerCanvas* me = self.get();
        if (!me) return;
        if (me->canvasToggle) me->canvasToggle->QuickHide();
        if (me->_Controller) {
            me->_Controller->stitcherFound = false;
            if (ARCanvas* ui = me->_Controller->ui.get()) ui->OnTracking(false);
        }
        // Cleared before tracking resumes: a find reported straight away would otherwise be turned
        // away as busy.
        me->busy_ = false;
        me->enableTracking(true);
        if (callback) callback();
    };
    if (KToggle* bg = canvasBackgroundToggle.get()) bg->Hide(hidden);
    else hidden();
}

void ARStickerCanvas::ReturnToAV11() { SceneChanger::LoadScene(GuideScene::Main); }

void ARStickerCanvas::ReturnToCollectables() {
    AppData::Data().retutnFromPage = AVType::Collectable;
    AppData::SaveData();
    SceneChanger::LoadScene(GuideScene::Main);
}

void ARStickerCanvas::ShowArSticker() {
    if (KToggle* s = worldStickerToggle.get()) s->Show();
}

void ARStickerCanvas::HideArSticker() {
    if (KToggle* s = worldStickerToggle.get()) s->Hide();
}

// ---------------------------------------------------------------- collectables

void Collectables_Controller::Awake() {
    for (auto& b : collectables) {
        Kest::KUI_TButton* button = b.get();
        if (!button) continue;
        button->SetInteractable(false);
        if (auto* image = button->GetComponent<platform::Image>()) {
            Debug::Log("Locking: " + button->gameObject()->name(), this);
            // The sprite is looked up by object name, so a button named fox needs a sprite named
            // fox_locked, and fox_unlocked for SetState. Renaming the object breaks the link.
            image->SetSprite(Pref::GetCollectableSprite(button->gameObject()->name() + "_locked"));
        }
    }
}

// Changes every button with the name, not just the first, and saves once afterwards even if none
// matched.
void Collectables_Controller::SetState(const std::string& name, bool unlocked) {
    for (auto& b : collectables) {
        Kest::KUI_TButton* button = b.get();
        if (!button || button->gameObject()->name() != name) continue;
        button->SetInteractable(unlocked);
        if (auto* image = button->GetComponent<platform::Image>())
            image->SetSprite(Pref::GetCollectableSprite(name + (unlocked ? "_unlocked" : "_locked")));
    }
    unlocked ? UnlockCollectable(name) : LockCollectable(name);
}

void Collectables_Controller::SetLockState(const std::string& name) { SetState(name, false); }
void Collectables_Controller::SetUnlockState(const std::string& name) { SetState(name, true); }
void Collectables_Controller::LockAll() { AppData::SaveData(); }
void Collectables_Controller::UnlockAll() { AppData::SaveData(); }
bool Collectables_Controller::GetCollectableState(const std::string&) const { return false; }
void Collectables_Controller::LockCollectable(const std::string&) { AppData::SaveData(); }
void Collectables_Controller::UnlockCollectable(const std::string&) { AppData::SaveData(); }

}  // namespace app
