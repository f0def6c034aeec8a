/*
 * Fills and drives the audio page for one panel, with a picture that can be enlarged. Setting the
 * data loads texts, pictures, sound and transcript, and shows or hides the panel for entries
 * without a code. The enlarged picture opens in two steps, backdrop then picture, and borrows the
 * shared touch manager while it is open; closing gives it back and resets zoom and position. The
 * way to the code scene passes the selected panel and the return page through the saved app data.
 */
#include "app/screens/AV9Canvas.h"

#include "app/scenes/GuideScenes.h"
#include "app/screens/Hiding.h"
#include "app/state/AppData.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "platform/services/input/Input.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/KTouchUIMove.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Transcript.h"

namespace app {

using platform::Debug;

void AV9Canvas::Awake() {
    touchBase = platform::FindObjectOfType<Kest::KTouchManagerBase>();
    pref = Pref::I();
}

void AV9Canvas::Update() {
    const float wheel = platform::Input::mouseScrollDelta().y;
    // The wheel counts only while the enlarged picture is open, so scrolling on the plain page
    // does not alter the zoom.
    if (wheel == 0 || !enlargeImageFade || !enlargeImageFade->isOpen) return;
    if (Kest::KDTouchScale* pinch = kDTouchScale.get()) pinch->OnWheel(wheel);
}

// Null data changes nothing. The picture name is used twice, once for the regular sprite and once
// for the enlarged one.
void AV9Canvas::setData(std::shared_ptr<AudioDataAV9> d) {
    if (!d) {
        Debug::LogWarning("AV9Canvas: no panel to show", this);
        return;
    }
    data = std::move(d);
    if (title) title->SetText(data->title);
    if (mainImage) mainImage->SetSprite(Pref::GetRegularImageSprite(data->mainImage));
    if (imageEnlarge) imageEnlarge->SetSprite(Pref::GetEnlargedImageSprite(data->mainImage));
    if (info) info->SetText(data->tapestry_info);
    if (tapestryID) tapestryID->SetText(Pref::IDToString(data->id));
    if (auto* player = mediaPlayer.get()) {
        player->audioClip = Pref::GetAudioFile(data->audioFile);
        // Without its sound the panel must not play the previous panel's narration.
        if (player->audioClip) {
            player->SetNewClip();
            player->ResetClip();
        } else {
            player->ClearClip();
        }
        if (auto* words = transcript.get()) {
            // No sound means no words: null is passed on so that the last panel's transcript does
            // not stay under a silent player.
            auto lines = player->audioClip ? Pref::GetTranscript(data->audioFile) : std::nullopt;
            words->SetTranscript(lines ? &*lines : nullptr);
        }
        // Drops the previous panel's listener, or the end of one narration would be reported for
        // both panels. The new one keeps a copy of the id and so does not depend on the data
        // field.
        if (narrationListener_) player->audioPlayedToEnd.RemoveListener(narrationListener_);
        narrationListener_ = player->audioPlayedToEnd.AddListener(
            [id = data->id] { usage::NarrationFinished(AVType::AV9, id); }, this);
    }
    // A panel with a code name hides the QR panel, an empty name shows it. Both are done without
    // animation because the page is being filled.
    if (!data->QRCodeName.empty()) {
        Debug::Log("Is not null", this);
        if (QRPanelToggle) QRPanelToggle->QuickHide();
    } else {
        Debug::Log("Is null", this);
        if (QRPanelToggle) QRPanelToggle->QuickShow();
    }
}

void AV9Canvas::Show() {
    // A second call while the page is open does nothing, so the opening is not played again.
    if (!backgroundToggle || backgroundToggle->isOpen) return;
    gameObject()->SetActive(true);
    backgroundToggle->Show();
}

void AV9Canvas::QuickShow() {
    if (!backgroundToggle || backgroundToggle->isOpen) return;
    gameObject()->SetActive(true);
    backgroundToggle->QuickShow();
}

void AV9Canvas::Hide() {
    usage::PanelClosed();
    if (auto* player = mediaPlayer.get()) {
        // The sound is paused and rewound at once, without waiting for the page to finish hiding.
        player->Pause();
        player->ResetClip();
    }
    if (backgroundToggle) HideThenDeactivate(backgroundToggle.get(), gameObject());
}

void AV9Canvas::GoToQrScene() {
    // Both values are stored before the load, since the next scene replaces this page.
    AppData::Data().retutnFromPage = AVType::AV9;
    AppData::SaveData();
    Debug::Log("Changing Scene", this);
    SetSelectedQRTapestry(data);
    SceneChanger::LoadScene(GuideScene::CameraCode);
}

void AV9Canvas::SetSelectedQRTapestry(std::shared_ptr<AudioDataAV9> d) {
    AppData::Data().selectedAV9Audio = std::move(d);
    AppData::SaveData();
}

void AV9Canvas::QrScaned() {
    // A scan with no panel set has nothing to unlock.
    if (!data) return;
    AppData::Data().av9Unlockables.GetOrAddUnlockable(data->id, data->title).isUnlocked = true;
    AppData::SaveData();
}

void AV9Canvas::ShowEnlargedImage() {
    if (auto* touch = touchBase.get()) {
        // Touches are now tested against this page's canvas, and checkUI stays on until
        // HideEnlargedImage clears it.
        if (Pref* p = pref.get()) touch->currentCanvasRaycaster = p->AV9CanvasRaycast;
        touch->checkUI = true;
    }
    // The mover is put in place without animation before the backdrop starts to fade in, and the
    // picture follows when the backdrop is done.
    if (enlargeImageBackMov) enlargeImageBackMov->QuickShow();
    if (!enlargeImageBackFade) return;
    platform::Ref<KToggle> fade = enlargeImageFade;
    enlargeImageBackFade->Show([fade] {
        if (fade) fade->Show();
    });
}

void AV9Canvas::HideEnlargedImage() {
    if (auto* touch = touchBase.get()) {
        // Hands the manager back with the raycaster of the AV11 canvas, whose page sets checkUI
        // but no raycaster of its own.
        if (Pref* p = pref.get()) touch->currentCanvasRaycaster = p->AV11CanvasRaycast;
        touch->checkUI = false;
    }
    if (enlargeImageFade) enlargeImageFade->Hide();
    if (!enlargeImageBackFade) return;
    platform::Ref<platform::Image> picture = imageEnlarge;
    platform::Ref<Kest::KDTouchScale> pinch = kDTouchScale;
    platform::Ref<Kest::KTouchUIPan> pan = imagePan;
    platform::Ref<KToggle> mov = enlargeImageBackMov;
    // The reset waits until the backdrop has gone, so the visitor does not see the picture jump
    // back to full size and centre. The callback holds Refs to the parts and not to the page, and
    // tests each one.
    enlargeImageBackFade->Hide([picture, pinch, pan, mov] {
        if (picture) picture->transform()->SetLocalScale({1, 1, 1});
        if (pan) pan->Recentre();
        // Otherwise the next pinch would start from the old zoom and jump to it.
        if (pinch) pinch->progress = 0;
        if (mov) mov->QuickHide();
    });
}

}  // namespace app
