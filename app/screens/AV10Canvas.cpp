/*
 * Fills and drives the page for one panel of the trail. Setting the data writes the texts and
 * picture, loads the narration and its transcript, and ties the end of the sound to a usage report
 * for that panel. Showing and hiding work on the whole page object through its background toggle,
 * and unlocking records the current panel in the saved progress. Widgets that are not assigned are
 * skipped.
 */
#include "app/screens/AV10Canvas.h"

#include "app/screens/Hiding.h"
#include "app/state/AppData.h"
#include "app/state/Pref.h"
#include "app/state/UIStrings.h"
#include "app/state/Usage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Transcript.h"

namespace app {

using platform::Debug;

// Null data leaves the page as it was, with the previous panel still in place.
void AV10Canvas::setData(std::shared_ptr<AudioData> d) {
    if (!d) {
        Debug::LogWarning("AV10Canvas: no panel to show", this);
        return;
    }
    data = std::move(d);
    if (title) title->SetText(data->title);
    if (mediaPlayerTitle) mediaPlayerTitle->SetText(data->title);
    if (stichersName) stichersName->SetText(Tr("page.stitcher", {data->stitcherName}));
    if (mainImage) mainImage->SetSprite(Pref::GetTapestryCardSprite(data->mainImage));
    if (info) info->SetText(data->tapestry_info);
    if (date) date->SetText(Tr("page.date", {data->date}));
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
            // Words are looked up only when the sound was found; otherwise null is passed, so the
            // old panel's words are not kept.
            auto lines = player->audioClip ? Pref::GetTranscript(data->audioFile) : std::nullopt;
            words->SetTranscript(lines ? &*lines : nullptr);
        }
        // The player outlives a change of panel, so the old listener is removed first. Without
        // this, one finished narration would be reported once for each panel set so far.
        if (narrationListener_) player->audioPlayedToEnd.RemoveListener(narrationListener_);
        narrationListener_ = player->audioPlayedToEnd.AddListener(
            [id = data->id] { usage::NarrationFinished(AVType::AV10, id); }, this);
    }
}

void AV10Canvas::Show() {
    Debug::Log("Show AV10 Page", this);
    gameObject()->SetActive(true);
    if (backgroundToggle) backgroundToggle->Show();
}

void AV10Canvas::Hide() {
    usage::PanelClosed();
    if (auto* player = mediaPlayer.get()) {
        // Stops the sound and rewinds it, so a hidden page does not keep talking.
        player->Pause();
        player->ResetClip();
    }
    if (backgroundToggle) HideThenDeactivate(backgroundToggle.get(), gameObject());
}

void AV10Canvas::HasUnlocked() {
    if (!data) return;
    // The entry is created if the panel has none yet, and calling this again just sets the same
    // flag.
    AppData::Data().av10Unlockables.GetOrAddUnlockable(data->id, data->title).isUnlocked = true;
    AppData::SaveData();
}

}  // namespace app
