/*
 * Records events and timed spans into one running session, which is an entry in the data
 * controller's session list. StartSession adds the entry, and events and stopped timers reach it
 * through Current, which refuses them when no session runs or the store has changed underneath.
 * Record saves after each event, while a stopped timer's event waits for a later save. EndSession
 * stops the remaining timers, fills in the end and length, and saves. The running session and the
 * timers are file-wide state shared by all callers.
 */
#include "toolkit/analytics/KAnalytics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/device/DeviceInfo.h"
#include "toolkit/analytics/KAnalyticsClock.h"
#include "toolkit/analytics/KAnalyticsDataController.h"

using platform::Debug;

namespace {
// The running session lives in the store's list; it is found again by its place
// and the store's generation, so a store that was closed out meanwhile is noticed.
struct Running {
    // A position rather than a pointer, because the list may move its elements when it grows.
    size_t index = 0;
    unsigned generation = 0;
    // Taken from the monotonic clock, so the length does not depend on the date and time stamps.
    double startedAt = 0.0;  // monotonic seconds
};
std::optional<Running> g_running;
// Held by pointer so that the timers handed out by StartTimer stay put when the vector grows or
// closes a gap.
std::vector<std::unique_ptr<KAnalyticsTimer>> g_timers;
const std::vector<KSession> kNoSessions;
}  // namespace

// Turns "Level One" into "level_one". The cast to unsigned char is needed because tolower is
// undefined for negative values, which a plain char can hold.
std::string KAnalytics::NormalisedKey(const std::string& key) {
    std::string out = key;
    for (char& c : out) {
        if (c == ' ') c = '_';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// With single set, the value is narrowed first so that it is written as a float; 0.1f widened to
// double would be 0.10000000149011612.
std::string KAnalytics::NumberText(double v, bool single) {
    platform::Json::Writer w;
    if (single) w.Float(static_cast<float>(v));
    else w.Double(v);
    return w.Take();
}

// Finds the running session's entry, or logs a warning naming forWhat and key and returns null.
// Use the pointer at once: adding a session to the list can invalidate it.
KSession* KAnalytics::Current(const char* forWhat, const std::string& key) {
    if (!g_running) {
        Debug::LogWarning(std::string("KAnalytics: No session running, ") + forWhat + " ignored: " + key);
        return nullptr;
    }
    auto& data = KAnalyticsDataController::currentAnalyticsData();
    // The index alone is not enough: in a replaced list it could be in range and point at a
    // different session.
    if (g_running->generation != KAnalyticsDataController::generation() || g_running->index >= data.sessions.size()) {
        // The store was closed out under a running session: carry it on in the new record.
        Debug::LogWarning(std::string("KAnalytics: the session was closed out while running; ") + forWhat + " ignored: " + key);
        return nullptr;
    }
    return &data.sessions[g_running->index];
}

// Makes the same checks as Current but without warnings, so it can be used just to ask whether a
// session is there.
const KSession* KAnalytics::currentSession() {
    if (!g_running) return nullptr;
    auto& data = KAnalyticsDataController::currentAnalyticsData();
    if (g_running->generation != KAnalyticsDataController::generation() || g_running->index >= data.sessions.size())
        return nullptr;
    return &data.sessions[g_running->index];
}

void KAnalytics::StartSession() {
    if (g_running) {
        Debug::Log("KAnalytics: Session already running !");
        return;
    }
    KSession s;
    s.device_id = platform::DeviceInfo::deviceUniqueIdentifier();
    s.version = platform::Application::version();
    s.platform = platform::DeviceInfo::operatingSystem();
    s.start_time = KAnalyticsClock::Stamp();
    auto& data = KAnalyticsDataController::currentAnalyticsData();
    data.sessions.push_back(std::move(s));
    // The entry is the last in the list: with three earlier sessions its index is 3.
    g_running = Running{data.sessions.size() - 1, KAnalyticsDataController::generation(), KAnalyticsClock::Monotonic()};
}

void KAnalytics::EndSession() {
    if (!g_running) {
        Debug::Log("KAnalytics: No session currently running !");
        return;
    }
    // Must come before g_running is cleared, since each stopped timer adds its event to the
    // running session.
    StopAllTimers();
    KSession* s = Current("the end", "session");
    if (s) {
        s->end_time = KAnalyticsClock::Stamp();
        // Every second of the run: hours and fractions included.
        s->length = static_cast<float>(std::max(0.0, KAnalyticsClock::Monotonic() - g_running->startedAt));
        s->session_complete = true;
    }
    g_running.reset();
    // The pointer leads into the store, so clearing g_running leaves it usable as a flag. The
    // complete data is written only if there was an entry to finish and saving it succeeded.
    if (s && KAnalyticsDataController::SaveData()) KAnalyticsDataController::SaveCompleteData();
}

void KAnalytics::SaveSession() { KAnalyticsDataController::SaveData(); }
void KAnalytics::SaveCompleteData() { KAnalyticsDataController::SaveCompleteData(); }

// This is the live list, so references to its elements may not survive the next StartSession.
const std::vector<KSession>& KAnalytics::GetSessions() { return KAnalyticsDataController::currentAnalyticsData().sessions; }

void KAnalytics::Record(std::string key, std::string type, std::string data, Tags tags) {
    KSession* s = Current("event", key);
    if (!s) return;
    s->events.push_back({std::move(key), std::move(type), std::move(data), KAnalyticsClock::Stamp(), std::move(tags)});
    KAnalyticsDataController::SaveData();
}

void KAnalytics::RecordObject(std::string key, std::string json, Tags tags) {
    // An empty object only earns a warning; it is still recorded.
    if (json == "{}") Debug::LogWarning("KAnalytics: Could not serialize data, try using SaveEvent() instead ?");
    Record(std::move(key), "JSON", std::move(json), std::move(tags));
}

// Compares normalised keys, so "Level One" and "level_one" name the same timer.
KAnalyticsTimer* KAnalytics::FindTimer(const std::string& _key) {
    const std::string key = NormalisedKey(_key);
    for (auto& t : g_timers)
        if (t->analyticsEvent.key == key) return t.get();
    return nullptr;
}

// Returns null if a timer with this key is already running. The pointer stays owned by g_timers
// and is valid until the timer is stopped. No session is needed to start one.
KAnalyticsTimer* KAnalytics::StartTimer(const std::string& _key, Tags tags) {
    if (FindTimer(_key)) {
        Debug::Log("KAnalytics: Timer Already Exists");
        return nullptr;
    }
    auto t = std::make_unique<KAnalyticsTimer>();
    // The stamp is the time of the start; the duration is filled in as data on stopping.
    t->analyticsEvent = {NormalisedKey(_key), "Timer", "", KAnalyticsClock::Stamp(), std::move(tags)};
    t->timer.StartTimer(false);
    g_timers.push_back(std::move(t));
    return g_timers.back().get();
}

float KAnalytics::StopTimer(const std::string& _key) {
    KAnalyticsTimer* t = FindTimer(_key);
    if (!t) {
        Debug::Log("KAnalytics: Could not find timer to stop : " + _key);
        return 0.0f;
    }
    return StopTimer(t);
}

float KAnalytics::StopTimer(KAnalyticsTimer* _timer) {
    // Looked up by address before it is used, so null or a pointer that is not in the list only
    // logs and gives 0.
    auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const auto& p) { return p.get() == _timer; });
    if (it == g_timers.end()) {
        Debug::Log("KAnalytics: Could not find timer to stop");
        return 0.0f;
    }
    const float seconds = _timer->timer.StopTimer();
    // Moved out first, because erasing the entry destroys the timer. Without a running session the
    // event is dropped, but the caller still gets the seconds.
    KAnalyticsEvent event = std::move(_timer->analyticsEvent);
    event.data = NumberText(seconds, true);
    g_timers.erase(it);
    // Reaches the file with the next save, like the Part's recorder.
    if (KSession* s = Current("timer", event.key)) s->events.push_back(std::move(event));
    return seconds;
}

float KAnalytics::PauseTimer(const std::string& _key) {
    KAnalyticsTimer* t = FindTimer(_key);
    if (!t) {
        Debug::Log("KAnalytics: Timer does not exist, cannot pause !");
        return 0.0f;
    }
    return PauseTimer(t);
}

// Pausing a paused timer changes nothing and returns its current time. Apart from null the pointer
// is not looked up, so it must belong to a timer that has not been stopped.
float KAnalytics::PauseTimer(KAnalyticsTimer* _timer) {
    if (!_timer) {
        Debug::Log("KAnalytics: Timer does not exist, cannot pause !");
        return 0.0f;
    }
    if (!_timer->timer.isPaused) _timer->timer.PauseTimerStart();
    return _timer->timer.currentTime();
}

void KAnalytics::UnPauseTimer(const std::string& _key) {
    KAnalyticsTimer* t = FindTimer(_key);
    if (!t) {
        Debug::Log("KAnalytics: Timer does not exist, cannot unpause !");
        return;
    }
    UnPauseTimer(t);
}

void KAnalytics::UnPauseTimer(KAnalyticsTimer* _timer) {
    if (!_timer) {
        Debug::Log("KAnalytics: Timer does not exist, cannot unpause !");
        return;
    }
    if (_timer->timer.isPaused) _timer->timer.PauseTimerStop();
}

// StopTimer removes the entry it is given, which is what ends the loop.
void KAnalytics::StopAllTimers() {
    while (!g_timers.empty()) StopTimer(g_timers.back().get());
}

size_t KAnalytics::timerCount() { return g_timers.size(); }

// Drops the session and timers without recording or saving them; the store's list is left as it
// is.
void KAnalytics::ResetForTests() {
    g_running.reset();
    g_timers.clear();
}
