#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Json.h"
#include "toolkit/analytics/KSession.h"
#include "toolkit/analytics/KTimer.h"

// A running timer and the event it records when it stops.
struct KAnalyticsTimer {
    KTimer timer;
    KAnalyticsEvent analyticsEvent;
};

// The usage recorder: one session per foreground run, with events and timers.
// Main thread only.
class KAnalytics {
public:
    using Tags = std::vector<std::string>;

    static void StartSession();
    static void EndSession();
    static void SaveSession();
    static void SaveCompleteData();
    static const std::vector<KSession>& GetSessions();
    // The running session, or none.
    static const KSession* currentSession();

    // A value event: the key in lower case with spaces as "_".
    template <class T> static void SaveEvent(const std::string& _key, const T& _data, Tags tags = {}) {
        Record(NormalisedKey(_key), TypeName<T>(), DataText(_data), std::move(tags));
    }
    // An object event: the key as given, the data the object's JSON.
    template <class T> static void SaveEventObject(const std::string& _key, const T& _jsonData, Tags tags = {}) {
        RecordObject(_key, platform::Json::ToJson(_jsonData), std::move(tags));
    }

    // None when a timer with that key runs already.
    static KAnalyticsTimer* StartTimer(const std::string& _key, Tags tags = {});
    static float StopTimer(const std::string& _key);
    static float StopTimer(KAnalyticsTimer* _timer);
    static float PauseTimer(const std::string& _key);
    static float PauseTimer(KAnalyticsTimer* _timer);
    static void UnPauseTimer(const std::string& _key);
    static void UnPauseTimer(KAnalyticsTimer* _timer);
    static KAnalyticsTimer* FindTimer(const std::string& _key);
    static void StopAllTimers();
    static size_t timerCount();

    static std::string NormalisedKey(const std::string& key);

    // Forgets the running session and timers without saving (tests).
    static void ResetForTests();

private:
    template <class T> static const char* TypeName() {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>) return "Boolean";
        else if constexpr (std::is_same_v<U, float>) return "Single";
        else if constexpr (std::is_same_v<U, double>) return "Double";
        else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) return sizeof(U) <= 4 ? "Int32" : "Int64";
        else if constexpr (std::is_integral_v<U>) return sizeof(U) <= 4 ? "UInt32" : "UInt64";
        else return "String";
    }
    template <class T> static std::string DataText(const T& v) {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>) return v ? "True" : "False";
        else if constexpr (std::is_floating_point_v<U>) return NumberText(static_cast<double>(v), std::is_same_v<U, float>);
        else if constexpr (std::is_arithmetic_v<U>) return std::to_string(v);
        else return std::string(v);
    }
    static std::string NumberText(double v, bool single);
    static void Record(std::string key, std::string type, std::string data, Tags tags);
    static void RecordObject(std::string key, std::string json, Tags tags);
    static KSession* Current(const char* forWhat, const std::string& key);
};
