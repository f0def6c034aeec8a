/*
 * Finds the engine yaw at which north lies by setting the camera's angles against the compass
 * heading, and averages several such readings to steady the result. Initialise has to switch the
 * compass on first. CallCompassPosition delivers one average, RepeatUpdateAverage one after
 * another until it is stopped. Both collect into the same values and numOfValues, so only one of
 * them may run at a time. The test script shows raw sensor angles as text.
 */
#include "app/ar/Compass.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/services/device/DeviceInfo.h"
#include "platform/services/device/Location.h"
#include "platform/scene/ui/Text.h"

namespace app {

using platform::Debug;
using platform::LocationService;
using platform::LocationServiceStatus;

float Compass::MeanAngle(std::span<const float> degrees) {
    if (degrees.empty()) return 0;
    constexpr double toRad = std::numbers::pi / 180.0;
    double s = 0, c = 0, plain = 0;
    // Each reading is added as a direction, not a number. For 350 and 10 the sines cancel and the
    // cosines add up to about 1.97, so the mean is 0, where a plain mean would give 180.
    for (float d : degrees) {
        s += std::sin(d * toRad);
        c += std::cos(d * toRad);
        plain += d;
    }
    const double n = static_cast<double>(degrees.size());
    // Opposite readings have no mean direction: 0 and 180 leave a sum near zero, whose angle would
    // be rounding noise, so the plain mean 90 is returned. The limit grows with the number of
    // readings.
    if (std::hypot(s, c) < 1e-6 * n) {
        Debug::LogWarning("Compass: the readings cancel out; their plain mean is used");
        return static_cast<float>(plain / n);
    }
    double mean = std::atan2(s, c) / toRad;
    if (mean < 0) mean += 360;
    // Rounding can land a hair under 360.
    if (mean >= 360 - 1e-4) mean = 0;
    return static_cast<float>(mean);
}

void Compass::Start() {
    if (!platform::Permission::HasUserAuthorizedPermission(platform::Permission::FineLocation)) {
        Debug::Log("No Location Permission", this);
        platform::Permission::RequestUserPermission(platform::Permission::FineLocation);
    }
    StartCoroutine(Initialise());
}

void Compass::EnableCompassAndLocation() {
    Debug::Log("Compass Init Starting", this);
    StartCoroutine(Initialise());
}

void Compass::DisableCompassAndLocation() {
    platform::DeviceCompass::SetEnabled(false);
    LocationService::Stop();
}

void Compass::EnableCompass() {
    Debug::Log("Compass Enabled", this);
    platform::DeviceCompass::SetEnabled(true);
}

void Compass::DisableCompass() {
    Debug::Log("Compass Disabled", this);
    platform::DeviceCompass::SetEnabled(false);
}

void Compass::EnableGyro() { platform::DeviceGyro::SetEnabled(true); }
void Compass::DisableGyro() { platform::DeviceGyro::SetEnabled(false); }
float Compass::GetTrueHeading() const { return platform::DeviceCompass::trueHeading(); }
float Compass::GetMagneticHeading() const { return platform::DeviceCompass::magneticHeading(); }

platform::FrameTask Compass::Initialise() {
    if (!LocationService::isEnabledByUser()) {
        Debug::Log("No enabled by user", this);
        co_return;
    }
    platform::DeviceCompass::SetEnabled(true);
    if (LocationService::status() != LocationServiceStatus::Running) {
        Debug::Log(std::string("HZ: Attempting to start locaiton services") +
                       platform::LocationStatusName(LocationService::status()),
                   this);
        LocationService::Start(1, 0.01f);
    }
    // Looks once a second, five times at most; a service ready after two seconds leaves waits at
    // 3. The outcome is only logged, and the compass stays on either way.
    int waits = 5;
    while (LocationService::status() == LocationServiceStatus::Initializing && waits > 0) {
        co_await platform::WaitForSeconds{1};
        --waits;
    }
    if (waits <= 0) Debug::Log("Init Compass Timeout", this);
    else if (LocationService::status() == LocationServiceStatus::Failed)
        Debug::Log("unable to determine device location", this);
    else Debug::Log("Compass Ready", this);
}

float Compass::GetEngineNorth() const {
    const platform::Camera* cam = sceneCameara.get();
    platform::Vector3 e = cam ? cam->transform()->eulerAngles() : platform::Vector3{};
    // With yaw 100, heading 30 and roll 5 this gives 65; without a camera it is -30. The result is
    // not wrapped to 0 to 360, which MeanAngle allows because it works with sines and cosines.
    return e.y - GetTrueHeading() - e.z;
}

void Compass::CallCompassPosition(int32_t numberOfReadings, float readingsDelay, Callback OnCompassReadingCompleted) {
    if (numberOfReadings < 1) {
        Debug::LogError("Compass: " + std::to_string(numberOfReadings) + " readings asked for; at least one is needed", this);
        return;
    }
    // A new request replaces the running one, whose callback is then not called.
    StopCoroutine(CompassReader);
    CompassReader = StartCoroutine(Measure(numberOfReadings, readingsDelay, std::move(OnCompassReadingCompleted)));
}

platform::FrameTask Compass::Measure(int32_t n, float delay, Callback callback) {
    numOfValues = n;
    values.clear();
    while (numOfValues > 0) {
        Debug::Log(std::to_string(numOfValues), this);
        values.push_back(GetEngineNorth());
        --numOfValues;
        // Waits after the last reading too, so 10 readings at 0.1 seconds take about a second.
        co_await platform::WaitForSeconds{delay};
    }
    // Cleared before the callback, so a callback that asks for another measurement does not stop
    // the coroutine it is running in.
    CompassReader = {};
    if (callback) callback(MeanAngle(values));
}

// Not held in CompassReader, so CallCompassPosition does not stop it; the caller has to.
platform::FrameTask Compass::RepeatUpdateAverage(int32_t numberOfReadings, float readingsDelay, float updateDelay,
                                                 Callback OnCompassUpdateCompleted) {
    if (numberOfReadings < 1) {
        Debug::LogError("Compass: " + std::to_string(numberOfReadings) + " readings asked for; at least one is needed", this);
        co_return;
    }
    for (;;) {
        // Each pass averages its own readings only.
        values.clear();
        numOfValues = numberOfReadings;
        while (numOfValues > 0) {
            values.push_back(GetEngineNorth());
            --numOfValues;
            co_await platform::WaitForSeconds{readingsDelay};
        }
        if (OnCompassUpdateCompleted) OnCompassUpdateCompleted(MeanAngle(values));
        co_await platform::WaitForSeconds{updateDelay};
    }
}

// ---------------------------------------------------------------- CompassTestScript

namespace {
std::string Text(platform::Vector3 v) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}
}  // namespace

void CompassTestScript::Start() {
    // Keeps a Compass that is already there, so the object does not get two.
    if (!gameObject()->GetComponent<Compass>()) gameObject()->AddComponent<Compass>();
}

void CompassTestScript::Update() {
    if (!text) return;
    const platform::Camera* cam = platform::Camera::main();
    std::ostringstream heading;
    heading.setf(std::ios::fixed);
    heading.precision(1);
    heading << platform::DeviceCompass::trueHeading();
    text->SetText("Comp: " + heading.str() + " Cam:" + Text(cam ? cam->transform()->eulerAngles() : platform::Vector3{}) +
                  " Gyro: " + Text(platform::DeviceGyro::attitude().eulerAngles()));
}

}  // namespace app
