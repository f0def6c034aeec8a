#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Quaternion.h"

namespace platform {

// The location service's state, as the system names it.
enum class LocationServiceStatus { Stopped = 0, Initializing = 1, Running = 2, Failed = 3 };
// "Stopped", "Initializing", "Running", "Failed".
const char* LocationStatusName(LocationServiceStatus status);

struct LocationInfo {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    float horizontalAccuracy = 0;  // metres; 0 when not known
    double timestamp = 0;          // seconds of unscaled frame time
};

// One line of a simulated walk: from `at` seconds after the start, this place and heading.
struct LocationScriptStep {
    double at = 0;
    double latitude = 0, longitude = 0;
    float heading = 0;
};
// Reads a walk (one line each: seconds latitude longitude heading; '#' starts a
// comment line). Lines that do not read, or go back in time, are logged as
// NAME:LINE and skipped.
std::vector<LocationScriptStep> ParseLocationScript(std::string_view text, const std::string& name);

// Where readings come from (deployment settings, "Location"). With "auto" the
// service asks gpsd and, when no daemon answers, simulates.
struct LocationSettings {
    std::string locationSource = "auto";  // "auto", "gpsd", "simulated"
    std::string gpsdHost = "127.0.0.1";
    std::string gpsdPort = "2947";
    bool locationEnabled = true;  // the device's own location switch
    // The simulated place and heading, or a script of them (a file in the
    // content folder, one line each: seconds latitude longitude heading).
    double simulatedLatitude = 54.5946;
    double simulatedLongitude = -2.2301;
    float simulatedHeading = 0;
    float simulatedDeclination = 0;  // true minus magnetic, degrees
    float simulatedStartSeconds = 0.5f;
    bool simulatedFailure = false;
    std::string simulatedScript;
    template <class F> void Fields(F& f) {
        f("locationSource", locationSource);
        f("gpsdHost", gpsdHost);
        f("gpsdPort", gpsdPort);
        f("locationEnabled", locationEnabled);
        f("simulatedLatitude", simulatedLatitude);
        f("simulatedLongitude", simulatedLongitude);
        f("simulatedHeading", simulatedHeading);
        f("simulatedDeclination", simulatedDeclination);
        f("simulatedStartSeconds", simulatedStartSeconds);
        f("simulatedFailure", simulatedFailure);
        f("simulatedScript", simulatedScript);
    }
};

// The device's location: gpsd through libgps when a daemon answers, else a
// simulated source. Readings are taken on the main thread when asked for,
// without blocking.
struct LocationService {
    static bool isEnabledByUser();
    static LocationServiceStatus status();
    static void Start(float desiredAccuracyInMeters = 10, float updateDistanceInMeters = 10);
    static void Stop();
    static LocationInfo lastData();
    // "gpsd", "simulated", or "" while stopped.
    static std::string sourceName();

    // Settings to use from now on instead of the settings file (tests, tools).
    static void Configure(const LocationSettings& settings);
    // Stops, and reads the settings file again at the next start.
    static void Reset();
};

// The compass: the platform's heading where the device reports one (gpsd's
// attitude reports), the simulated heading elsewhere.
struct DeviceCompass {
    static bool enabled();
    static void SetEnabled(bool on);
    static float trueHeading();
    static float magneticHeading();
    // True when the heading comes from the device rather than the simulation.
    static bool fromDevice();
};

// No gyroscope on a desktop: the attitude stays upright.
struct DeviceGyro {
    static bool enabled();
    static void SetEnabled(bool on);
    static Quaternion attitude();
};

}  // namespace platform
