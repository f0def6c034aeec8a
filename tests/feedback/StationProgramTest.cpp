/*
 * Runs the station program as a process of its own, feeds it a script of taps, drags, waits and
 * expectations, and judges it from outside. Exit code 0 is the first check; after that come the
 * files it left, such as the progress record, the outbox, the usage record and the screenshots.
 * The waits in the scripts are chosen against the idle time of 8 seconds set in the fixture, so
 * the two have to be changed together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GuideProgram.h"
#include "feedback/SurveyScript.h"
#include "platform/core/Files.h"
#include "platform/services/render/Texture.h"

namespace {

// The station program itself, headless, on the sample exhibition with settings
// of the test's own (a short idle time, an address where no server listens).
class StationProgramTest : public testing_support::GuideProgramTest {
protected:
    StationProgramTest() {
        namespace fs = std::filesystem;
        // The sample's entries are linked one by one with settings.json left out. Were it linked
        // too, writing the test's settings would go through the link into the sample's own file.
        const fs::path sample = fs::path(QM_SOURCE_DIR) / "content";
        for (const auto& entry : fs::directory_iterator(sample))
            if (entry.path().filename() != "settings.json")
                fs::create_symlink(entry.path(), fs::path(content.path) / entry.path().filename());
        platform::Files::WriteAllText(content.File("settings.json"),
                                      R"({"feedbackURL": "http://127.0.0.1:9/api/feedback", "stationIdleTime": 8,
                                          "feedbackResendInterval": 0})");
    }
    int Run(const std::string& script, const std::string& shots) {
        // The quotes keep a path with spaces together as one argument, since the arguments are
        // handed over as a single string.
        return RunProgram("quillmoor-station", script,
                          "--content '" + content.path + "' --screenshots '" + shots + "'");
    }
    std::string Shots(const char* name) const { return std::string(QM_BINARY_DIR) + "/test-output/" + name; }

    testing_support::TempDir content;
};

TEST_F(StationProgramTest, ATapStartsTheSurveyAndASubmissionEndsBackOnTheSplashPage) {
    const std::string shots = Shots("station-visit");
    // One answer and an early Submit bring up the "not answered" card first. Two drags from 400 to
    // 1700 cover 2600 pixels to reach the Submit row, and three from 1500 to 400 cover 3300 the
    // other way, enough to be back at the first question before the full set of answers is given.
    // The last wait of 5 seconds is for the return from the thank-you to the splash page.
    EXPECT_EQ(Run("wait 2\nscreenshot station_splash\ntap StationSplashCanvas/Start\nwait 1.5\n"
                  "screenshot station_survey_empty\n"
                  "tap FeedbackCanvas/Scroll/Viewport/Questions/Question 0/Answers/Good\n"
                  "drag 540 400 540 1700 0.6\nwait 1.5\ndrag 540 400 540 1700 0.6\nwait 1.5\n"
                  "tap FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit\nwait 1\n"
                  "screenshot station_not_answered\n"
                  "tap FeedbackCanvas/NotAnswered/Card/Close\nwait 1\n"
                  "drag 540 1500 540 400 0.4\nwait 1\ndrag 540 1500 540 400 0.4\nwait 1\n"
                  "drag 540 1500 540 400 0.4\nwait 1\n" +
                      feedback_test::AnswerEverySampleQuestionAndSend() +
                      "screenshot station_submitted\nexpect FeedbackCanvas/Submitted active\nwait 5\n"
                      "expect StationSplashCanvas/Start active\nquit\n",
                  shots),
              0)
        << Output();
    const std::string progress = platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("");
    // The answers must be followed directly by the data source "station", which ties the record to
    // this program and not to the guide.
    EXPECT_NE(progress.find(std::string(feedback_test::kSampleAnswers) + R"("data_source":"station"})"),
              std::string::npos)
        << progress;
    // No server here: the submission waits in the outbox.
    EXPECT_EQ(platform::Files::ListFiles(dir.File("data/FeedbackOutbox")).size(), 1u);
    // The station's own usage record: one session, its survey counted.
    const std::string usage = platform::Files::ReadAllText(dir.File("data/KAnalyticsData_Complete.json")).value_or("");
    // Only the presence of the survey_sent key is checked, not its count.
    EXPECT_NE(usage.find(R"("key":"survey_sent")"), std::string::npos) << usage;
    // Loading each picture shows that the file is there and can be decoded; what it looks like is
    // left to a person.
    for (const char* name : {"station_splash", "station_survey_empty", "station_not_answered", "station_submitted"})
        EXPECT_NE(platform::Texture2D::LoadFromFile(shots + "/" + name + ".png"), nullptr) << name;
}

TEST_F(StationProgramTest, ASurveyLeftAloneReturnsToTheSplashPage) {
    // Seven seconds after the answer is still under the idle time of 8, so the survey's header
    // must be there. Two more make 9, which leaves about a second for the change to the splash
    // page.
    EXPECT_EQ(Run("wait 1\ntap StationSplashCanvas/Start\nwait 1.5\n"
                  "tap FeedbackCanvas/Scroll/Viewport/Questions/Question 1/Answers/Fair\n"
                  "wait 7\nexpect FeedbackCanvas/Header active\nwait 2\n"
                  "expect StationSplashCanvas/Start active\nquit\n",
                  Shots("station-idle")),
              0)
        << Output();
}

}  // namespace
