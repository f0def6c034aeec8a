#include <gtest/gtest.h>

#include <string>

#include "GuideProgram.h"
#include "platform/core/Files.h"

namespace {

// The guide as a visitor starts it: headless, with a scripted visit.
class GuideVisitTest : public testing_support::GuideProgramTest {
protected:
    int Run(const std::string& script) { return RunGuide(script); }
    std::string Progress() const {
        return platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("<no file>");
    }
};

TEST_F(GuideVisitTest, StartsOnTheSplashPageAndItsStartControlLeadsToTheMainScene) {
    EXPECT_EQ(Run("wait 1\n"
                  "expect SplashCanvas/StartButton active\n"
                  "tap SplashCanvas/StartButton\n"
                  "wait 1.5\n"
                  "expect MainCanvas/Header/TrailName active\n"
                  "quit\n"),
              0)
        << Output();
    EXPECT_NE(Progress().find("\"retutnFromPage\":-1"), std::string::npos) << Progress();
}

TEST_F(GuideVisitTest, WithoutTheTapTheVisitStaysOnTheSplashPage) {
    EXPECT_EQ(Run("wait 2.5\nexpect MainCanvas/Header/TrailName active\n"), 1) << Output();
    EXPECT_NE(Output().find("visit.txt:2"), std::string::npos) << Output();
}

}  // namespace
