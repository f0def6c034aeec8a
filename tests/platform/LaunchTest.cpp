/*
 * Checks how command-line arguments turn into launch options, which exit codes bad arguments and
 * --help give, and that RunApp refuses a build list with an empty slot. ParseLaunchOptions returns
 * either options or an exit code with text on a standard stream, so the tests capture that stream
 * around the call and search it for part of the message. A capture has to be closed by its
 * GetCaptured call before the same stream is captured again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/host/Launch.h"

using namespace platform;

namespace {

// Two slots make 0 and 1 the valid scene numbers. Null builders are enough for tests that stop at
// parsing.
AppInfo TestApp() {
    AppInfo app;
    app.executable = "test-app";
    app.buildList = {{"Zero", nullptr}, {"One", nullptr}};
    return app;
}

TEST(Launch, ParsesEveryFlag) {
    testing::internal::CaptureStderr();
    // Mixes both spellings of a value, as the next argument and after an equals sign.
    auto r = ParseLaunchOptions(TestApp(), {"--headless", "--frames", "120", "--seconds=2.5", "--fixed-dt", "0.02",
                                            "--data-dir", "/tmp/d", "--content", "/tmp/c", "--scene", "1"});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(*r.options->frames, 120);
    EXPECT_DOUBLE_EQ(*r.options->seconds, 2.5);
    EXPECT_DOUBLE_EQ(r.options->fixedDt, 0.02);
    EXPECT_EQ(r.options->dataDir, "/tmp/d");
    EXPECT_EQ(r.options->contentDir, "/tmp/c");
    EXPECT_EQ(r.options->scene, 1);
}

struct BadArgs {
    std::vector<std::string> args;
    const char* message;
};

class LaunchErrors : public ::testing::TestWithParam<BadArgs> {};

TEST_P(LaunchErrors, ExitWithTwoAndAClearMessage) {
    testing::internal::CaptureStderr();
    auto r = ParseLaunchOptions(TestApp(), GetParam().args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// Covers text that is no number, numbers outside the allowed range, a missing value, an unknown
// flag and a value given to a switch. Scene 2 fails because the list has two entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchErrors,
    ::testing::Values(BadArgs{{"--frames", "x"}, "bad value 'x' for --frames"}, BadArgs{{"--frames", "-3"}, "--frames"},
                      BadArgs{{"--frames"}, "--frames needs a value"}, BadArgs{{"--fixed-dt", "0"}, "--fixed-dt"},
                      BadArgs{{"--seconds", "soon"}, "--seconds"}, BadArgs{{"--scene", "2"}, "scenes 0 to 1"},
                      BadArgs{{"--bogus"}, "unknown flag '--bogus'"}, BadArgs{{"--headless=yes"}, "takes no value"}));

TEST(Launch, HelpListsTheFlagsAndExitsZero) {
    testing::internal::CaptureStdout();
    auto r = ParseLaunchOptions(TestApp(), {"--help"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 0);
    // Walks the flag table itself, so a flag added there is checked without touching this test.
    for (const auto& f : LaunchFlags()) EXPECT_NE(out.find(f.name), std::string::npos) << f.name;
}

TEST(Launch, ABuildListWithAnEmptySlotStopsBeforeAnythingRuns) {
    AppInfo app = TestApp();
    // Slot 0 has a builder, which leaves slot 1 as the one to be named in the message.
    app.buildList = {{"Zero", [](Scene&) {}}, {"One", nullptr}};
    std::vector<std::string> args{"test-app", "--headless", "--frames", "1", "--data-dir",
                                  testing::TempDir() + "launch-empty-slot"};
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must stay unchanged until RunApp
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    int code = RunApp(app, static_cast<int>(argv.size()), argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    // Distinct from the 2 that bad arguments give.
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("scene 1 of the build list has no builder"), std::string::npos) << err;
}

}  // namespace
