/*
 * Turns visitor actions into analytics events, most of them carrying an id or a count, with the
 * trail's name added where it matters. The time on a panel page is kept by a single named timer:
 * opening a panel first closes the one before, and closing stops the timer and saves the session.
 */
#include "app/state/Usage.h"

#include <string>

#include "platform/core/GameObject.h"
#include "toolkit/analytics/KAnalytics.h"
#include "toolkit/analytics/KAnalyticsController.h"

namespace app::usage {

namespace {
const char* kPanelPage = "panel_page";

std::string TrailName(AVType t) {
    switch (t) {
        case AVType::AV9: return "AV9";
        case AVType::AV10: return "AV10";
        case AVType::AV11: return "AV11";
        default: return "none";
    }
}
}  // namespace

void AddRecorder() {
    // Scene builders may call this repeatedly; an existing recorder makes the call do nothing.
    if (KAnalyticsController::Instance()) return;
    platform::GameObject::Create("Analytics")->AddComponent<KAnalyticsController>();
}

void TrailChosen(AVType trail) { KAnalytics::SaveEvent("trail_chosen", TrailName(trail)); }

void PanelOpened(AVType trail, int panelId) {
    PanelClosed();
    KAnalytics::SaveEvent("panel_opened", panelId, {TrailName(trail)});
    KAnalytics::StartTimer(kPanelPage, {TrailName(trail), std::to_string(panelId)});
}

void PanelClosed() {
    // Without a running timer there is no page to close, so repeated calls save nothing.
    if (!KAnalytics::FindTimer(kPanelPage)) return;
    KAnalytics::StopTimer(kPanelPage);
    KAnalytics::SaveSession();
}

void NarrationFinished(AVType trail, int panelId) {
    KAnalytics::SaveEvent("narration_finished", panelId, {TrailName(trail)});
}

void CodeFound(int panelId) { KAnalytics::SaveEvent("code_found", panelId, {"AV9"}); }
void StickerCollected(int collectableId) { KAnalytics::SaveEvent("sticker_collected", collectableId, {"AV11"}); }
void SelfieSaved() { KAnalytics::SaveEvent("selfie_saved", true); }
void SurveySent(int answers) { KAnalytics::SaveEvent("survey_sent", answers); }

}  // namespace app::usage
