#pragma once

#include "app/state/AVType.h"

namespace platform {
class GameObject;
}

// What the museum's staff learn about how the guide is used: which trails and
// panels are looked at, how long a page stays open, narrations heard to the end,
// codes found, stickers collected, selfies saved, surveys sent. Nothing about the
// visitor: no names, no places, no free text.
namespace app::usage {

// The recorder of sessions: every scene builder calls this; the first recorder
// lives on across scene loads and later ones remove themselves.
void AddRecorder();

void TrailChosen(AVType trail);
// Also times the page until it closes (or another panel opens).
void PanelOpened(AVType trail, int panelId);
void PanelClosed();
void NarrationFinished(AVType trail, int panelId);
void CodeFound(int panelId);
void StickerCollected(int collectableId);
void SelfieSaved();
void SurveySent(int answers);

}  // namespace app::usage
