#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/scene/world/Camera.h"

namespace platform {
class RichTextLabel;
}

namespace app {

// Starts the location service and the compass and measures where real north
// lies in the scene: several readings with a pause between them, averaged,
// handed to a callback once or over and over.
class Compass : public platform::Component {
public:
    using Callback = std::function<void(float)>;

    platform::Ref<platform::Camera> sceneCameara;
    int32_t numOfValues = 0;
    std::vector<float> values;
    platform::TaskHandle CompassReader;

    void EnableCompassAndLocation();
    void DisableCompassAndLocation();
    void EnableCompass();
    void DisableCompass();
    void EnableGyro();
    void DisableGyro();
    float GetTrueHeading() const;
    float GetMagneticHeading() const;
    // The camera's y angle minus the true heading minus its z angle; not normalised.
    float GetEngineNorth() const;

    // Fewer than one reading is refused (and said): there would be nothing to average.
    void CallCompassPosition(int32_t numberOfReadings, float readingsDelay, Callback OnCompassReadingCompleted);
    // Endless; the caller starts it on a component of its choice.
    platform::FrameTask RepeatUpdateAverage(int32_t numberOfReadings, float readingsDelay, float updateDelay,
                                            Callback OnCompassUpdateCompleted);

    // The mean direction of angles in degrees, in [0, 360): 359 and 1 give 0.
    // Readings that cancel out (90 and 270) have no direction; their plain mean
    // is given then, with a warning.
    static float MeanAngle(std::span<const float> degrees);

protected:
    void Start() override;

private:
    platform::FrameTask Initialise();
    platform::FrameTask Measure(int32_t n, float delay, Callback callback);
    float TakeReadings();
};

// Prints the heading and the camera's and gyroscope's angles into a label.
class CompassTestScript : public platform::Component {
public:
    platform::Ref<platform::RichTextLabel> text;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace app
