#pragma once

#include <string>
#include <vector>

// One recorded event. Keys and their order are the stored format.
struct KAnalyticsEvent {
    std::string key;
    std::string type;  // "Single", "Int32", "String", "Boolean"..., "JSON", "Timer"
    std::string data;
    std::string timeDate;  // local time, "yyyy-MM-dd HH:mm:ss"
    std::vector<std::string> tags;

    template <class F> void Fields(F& f) {
        f("key", key);
        f("type", type);
        f("data", data);
        f("timeDate", timeDate);
        f("tags", tags);
    }
    bool operator==(const KAnalyticsEvent&) const = default;
};

// One foreground run of the program.
struct KSession {
    std::string device_id;
    std::string version;
    std::string platform;
    std::string start_time;
    std::string end_time;  // empty until the session ends
    float length = 0.0f;   // seconds
    bool session_complete = false;
    std::vector<KAnalyticsEvent> events;

    template <class F> void Fields(F& f) {
        f("device_id", device_id);
        f("version", version);
        f("platform", platform);
        f("start_time", start_time);
        f("end_time", end_time);
        f("length", length);
        f("session_complete", session_complete);
        f("events", events);
    }
    bool operator==(const KSession&) const = default;

    std::string ToString() const;
};

// What both analytics files hold.
struct KAnalyticsData {
    std::vector<KSession> sessions;

    template <class F> void Fields(F& f) { f("sessions", sessions); }
    std::string ToString() const;
};
