/*
 * Checks how compass headings are averaged, how the compass component takes timed readings and
 * reports their mean, and how the location service gets its data from a simulated source or a fake
 * gpsd daemon. The component tests configure the service, build a compass with its camera, step a
 * fixed clock and then look at callbacks, log messages and device state. The daemon tests also
 * wait in real time, because reports arrive on another thread. The service is static and outlives
 * a test, so both fixtures reset it before and after, and settings go in before it starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "app/ar/Compass.h"
#include "ar/FakeGpsd.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/device/Location.h"
#include "platform/scene/world/Camera.h"

using namespace platform;
using app::Compass;

namespace {

TEST(CompassMean, AnglesAverageAroundTheCircle) {
    struct Case {
        std::vector<float> readings;
        float mean;
    };
    // The expected means are those of unit vectors, not of numbers. For -10, 10 and 370 the sines
    // add up to 0.1736 and the cosines to 2.9544, which is an angle of 3.3637 degrees; the plain
    // mean would be 123.33.
    const Case cases[] = {
        {{359, 1}, 0},     {{0, 360}, 0},        {{350, 10}, 0},     {{359.9f, 0.1f}, 0},
        {{10, 20, 30}, 20}, {{-90}, 270},        {{180, 181}, 180.5f}, {{340, 350, 360, 10, 20}, 0},
        {{90}, 90},        {{-10, 10, 370}, 3.3637f},
    };
    for (const Case& c : cases) {
        const float m = Compass::MeanAngle(c.readings);
        // The comparison does not wrap: where the mean is 0, a result of 359.99 fails although it
        // points almost the same way.
        EXPECT_NEAR(m, c.mean, 1e-3f) << ::testing::PrintToString(c.readings);
        EXPECT_GE(m, 0);
        EXPECT_LT(m, 360);
    }
}

TEST(CompassMean, ReadingsThatCancelOutGiveTheirPlainMeanAndSaySo) {
    testing_support::LogCapture log;
    // Unit vectors at 90 and 270 degrees cancel, which leaves no direction to report, so the
    // answer falls back to (90 + 270) / 2 = 180.
    const std::vector<float> opposite{90, 270};
    EXPECT_FLOAT_EQ(Compass::MeanAngle(opposite), 180);
    EXPECT_TRUE(log.Contains(LogType::Warning, "cancel out"));
}

// A compass on the fixed clock over the simulated location, a camera facing +z.
class CompassTest : public testing_support::RuntimeTest {
protected:
    CompassTest() { LocationService::Reset(); }
    ~CompassTest() override {
        LocationService::Reset();
        Application::SetContentPath(previous_);
    }
    // The settings go in before the component exists, because the compass starts the service by
    // itself in the steps that follow. The game object owns the returned compass.
    Compass* Make(LocationSettings s) {
        LocationService::Configure(s);
        GameObject* camObject = GameObject::Create("Cam");
        auto* cam = camObject->AddComponent<Camera>();
        GameObject* g = GameObject::Create("Compass");
        Compass* c = g->AddComponent<Compass>();
        c->sceneCameara = cam;
        return c;
    }
    // With a start delay of half a second, one stepped second is enough to bring the service up
    // before a measurement.
    static LocationSettings Simulated(float heading = 30) {
        LocationSettings s;
        s.locationSource = "simulated";
        s.simulatedHeading = heading;
        s.simulatedStartSeconds = 0.5f;
        return s;
    }
    bool Said(const std::string& m) const {
        for (auto& l : log.messages)
            if (l.message == m) return true;
        return false;
    }
    // Read while the fixture is built, before a test body can change the path, so the destructor
    // can put it back.
    std::string previous_ = Application::contentPath();
};

TEST_F(CompassTest, InitialisationEndsWithTheStateItReached) {
    struct Case {
        const char* name;
        bool enabled;
        float startSeconds;
        bool failure;
        const char* last;
        bool compassOn;
    };
    // Every round runs for 7 seconds. A start delay of 0.5 ends well inside that and one of 10
    // does not, so in the slow round the compass has to give up by its own timeout.
    const Case cases[] = {
        {"ready", true, 0.5f, false, "Compass Ready", true},
        {"failed", true, 0.5f, true, "unable to determine device location", true},
        {"slow", true, 10, false, "Init Compass Timeout", true},
        {"switched off", false, 0.5f, false, "No enabled by user", false},
    };
    for (const Case& c : cases) {
        // Without a fresh service and an empty log, a message from the round before could satisfy
        // this one.
        LocationService::Reset();
        log.messages.clear();
        LocationSettings s = Simulated();
        s.locationEnabled = c.enabled;
        s.simulatedStartSeconds = c.startSeconds;
        s.simulatedFailure = c.failure;
        Compass* compass = Make(s);
        rt.StepSeconds(7);
        EXPECT_TRUE(Said(c.last)) << c.name;
        // A failure or a timeout leaves the device compass on; it stays off only where the user
        // has switched location off.
        EXPECT_EQ(DeviceCompass::enabled(), c.compassOn) << c.name;
        // Said compares whole messages, so the spelling and the missing space before "Stopped" are
        // part of what is expected.
        if (c.enabled) EXPECT_TRUE(Said("HZ: Attempting to start locaiton servicesStopped")) << c.name;
        else EXPECT_TRUE(Said("No Location Permission")) << c.name;
        Object::DestroyImmediate(compass->gameObject());
    }
}

TEST_F(CompassTest, AMeasurementOfThreeTakesThreeReadingsHalfASecondApart) {
    Compass* compass = Make(Simulated(30));
    // Initialisation has to finish first, and its messages are dropped so that the countdown below
    // comes from the measurement alone.
    rt.StepSeconds(1);
    log.messages.clear();
    std::vector<float> got;
    double calledAt = -1;
    const double start = Time::time();
    compass->CallCompassPosition(3, 0.5f, [&](float north) {
        got.push_back(north);
        calledAt = Time::time() - start;
    });
    rt.StepSeconds(2);
    ASSERT_EQ(got.size(), 1u);
    // Three waits of 0.5 seconds make 1.5, one wait for each reading; waiting only between
    // readings would end at 1.0.
    EXPECT_NEAR(calledAt, 1.5, 0.05);
    // The camera faces the scene's north; the device says 30 degrees: -30, that is 330.
    EXPECT_NEAR(got[0], 330, 1e-3f);
    std::vector<std::string> counts;
    for (auto& l : log.messages)
        if (l.message == "3" || l.message == "2" || l.message == "1") counts.push_back(l.message);
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(compass->values.size(), 3u);
}

TEST_F(CompassTest, AMeasurementAskedForAgainRestartsAndOnlyTheSecondAnswers) {
    Compass* compass = Make(Simulated());
    rt.StepSeconds(1);
    std::vector<std::string> answers;
    compass->CallCompassPosition(4, 0.5f, [&](float) { answers.push_back("first"); });
    rt.StepSeconds(1);
    // The first measurement needs 4 * 0.5 = 2 seconds and is cut off after 1. The 3 seconds
    // stepped next would be enough for both, so a first one still running would show up in the
    // answers.
    compass->CallCompassPosition(2, 0.5f, [&](float) { answers.push_back("second"); });
    rt.StepSeconds(3);
    EXPECT_EQ(answers, std::vector<std::string>{"second"});
}

TEST_F(CompassTest, FewerThanOneReadingIsRefusedAndSaid) {
    Compass* compass = Make(Simulated());
    rt.StepSeconds(1);
    int calls = 0;
    for (int n : {0, -2}) {
        compass->CallCompassPosition(n, 0.1f, [&](float) { ++calls; });
        compass->StartCoroutine(compass->RepeatUpdateAverage(n, 0.1f, 0.1f, [&](float) { ++calls; }));
    }
    rt.StepSeconds(1);
    EXPECT_EQ(calls, 0);
    // Two bad counts through two entry points make four errors, and initialisation must add none
    // of its own.
    EXPECT_EQ(log.Count(LogType::Error), 4);
}

TEST_F(CompassTest, EachRepeatedPassAveragesOnlyItsOwnReadings) {
    // The heading turns from 10 to 50 degrees two seconds in.
    testing_support::TempDir content;
    ASSERT_TRUE(Files::WriteAllText(content.File("walk.txt"),
                                    "# seconds latitude longitude heading\n0 54.6 -2.2 10\nnot a line\n2 54.6 -2.2 50\n"));
    Application::SetContentPath(content.path);
    LocationSettings s = Simulated();
    s.simulatedScript = "walk.txt";
    Compass* compass = Make(s);
    rt.StepSeconds(0.2);
    EXPECT_TRUE(log.Contains(LogType::Error, "walk.txt:3"));
    compass->values = {123, 45};  // left from an earlier measurement
    std::vector<float> means;
    compass->StartCoroutine(compass->RepeatUpdateAverage(2, 0.25f, 1.0f, [&](float m) { means.push_back(m); }));
    rt.StepSeconds(4);
    ASSERT_GE(means.size(), 2u);
    EXPECT_NEAR(means[0], 350, 1e-3f);  // -10, from this pass's two readings only
    // The last pass has to lie wholly after the turn: two readings at 50 give -50, that is 310,
    // while one at 10 and one at 50 would give 330.
    EXPECT_NEAR(means.back(), 310, 1e-3f);
}

TEST_F(CompassTest, AScriptOutsideTheContentFolderIsRefused) {
    LocationSettings s = Simulated(30);
    s.simulatedScript = "../../etc/passwd";
    LocationService::Configure(s);
    LocationService::Start();
    EXPECT_TRUE(log.Contains(LogType::Error, "must be a file inside the content folder"));
    DeviceCompass::SetEnabled(true);
    // With the script refused, the heading comes from the settings instead.
    EXPECT_FLOAT_EQ(DeviceCompass::trueHeading(), 30);
}

// ---------------------------------------------------------------- gpsd

class GpsdTest : public testing_support::RuntimeTest {
protected:
    GpsdTest() { LocationService::Reset(); }
    ~GpsdTest() override { LocationService::Reset(); }
    // Frames until `done` holds or a generous deadline passes (the daemon answers
    // on another thread, which a loaded machine may keep waiting).
    bool StepUntil(const std::function<bool()>& done) {
        // Real time, not the stepped clock: frames on a fixed clock pass far faster than the
        // daemon's thread can answer. The limit only matters when the condition is never met.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            rt.Step();
        }
        return done();
    }
    // Frames until the status leaves Initializing.
    LocationServiceStatus Settle() {
        // If the deadline passes, the status is still Initializing and the caller's comparison
        // fails instead of the test hanging.
        StepUntil([] { return LocationService::status() != LocationServiceStatus::Initializing; });
        return LocationService::status();
    }
};

TEST_F(GpsdTest, ADaemonsFixAndHeadingAreReadThroughLibgps) {
    // Mode 1 means no fix and mode 3 a fix with altitude. The service must not settle on the first
    // report, or the position checked below would not be there yet.
    ar_test::FakeGpsd gpsd({
        R"({"class":"TPV","device":"/dev/ttyFake","mode":1})",
        R"({"class":"TPV","device":"/dev/ttyFake","mode":3,"lat":54.5946,"lon":-2.2301,"altMSL":310.5,"eph":4.5})",
        R"({"class":"ATT","device":"/dev/ttyFake","heading":123.5})",
    });
    LocationSettings s;
    s.locationSource = "auto";
    s.gpsdPort = gpsd.port();
    LocationService::Configure(s);
    LocationService::Start();
    EXPECT_EQ(LocationService::sourceName(), "gpsd");
    EXPECT_EQ(Settle(), LocationServiceStatus::Running);
    LocationInfo at = LocationService::lastData();
    EXPECT_NEAR(at.latitude, 54.5946, 1e-6);
    EXPECT_NEAR(at.longitude, -2.2301, 1e-6);
    EXPECT_NEAR(at.altitude, 310.5, 1e-6);
    DeviceCompass::SetEnabled(true);
    // The heading comes in a report of its own after the position, so a running service may not
    // have it yet.
    EXPECT_TRUE(StepUntil([] { return DeviceCompass::fromDevice(); }));
    EXPECT_NEAR(DeviceCompass::trueHeading(), 123.5f, 1e-4f);
    EXPECT_TRUE(gpsd.watched());
}

TEST_F(GpsdTest, WithoutADaemonAutoSimulatesAndGpsdOnlyFails) {
    // A port nobody listens on: a listener made and closed at once.
    std::string port;
    { ar_test::FakeGpsd gone({}); port = gone.port(); }
    struct Case {
        const char* source;
        const char* used;
        LocationServiceStatus status;
    };
    const Case cases[] = {
        {"auto", "simulated", LocationServiceStatus::Running},
        {"gpsd", "", LocationServiceStatus::Failed},
    };
    for (const Case& c : cases) {
        LocationSettings s;
        s.locationSource = c.source;
        s.gpsdPort = port;
        // No start delay, so the single step below is enough for the simulated source to be
        // running.
        s.simulatedStartSeconds = 0;
        LocationService::Configure(s);
        LocationService::Start();
        rt.Step();
        EXPECT_EQ(LocationService::sourceName(), c.used) << c.source;
        EXPECT_EQ(LocationService::status(), c.status) << c.source;
        EXPECT_STREQ(LocationStatusName(LocationService::status()), c.status == LocationServiceStatus::Running ? "Running" : "Failed");
    }
}

}  // namespace
