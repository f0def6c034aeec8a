#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "TestSupport.h"
#include "platform/Files.h"

namespace {

// The guide as a visitor starts it: headless, with a scripted visit.
class GuideVisitTest : public ::testing::Test {
protected:
    int Run(const std::string& script) {
        const std::string exe = std::string(QM_BINARY_DIR) + "/bin/quillmoor-guide";
        if (!platform::Files::Exists(exe)) {
            ADD_FAILURE() << exe << " is not built";
            return -1;
        }
        const std::string file = dir.File("visit.txt");
        EXPECT_TRUE(platform::Files::WriteAllText(file, script));
        const std::string cmd = "'" + exe + "' --headless --script '" + file + "' --data-dir '" + dir.File("data") +
                                "' > '" + dir.File("out.txt") + "' 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const { return platform::Files::ReadAllText(dir.File("out.txt")).value_or(""); }
    std::string Progress() const {
        return platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("<no file>");
    }
    testing_support::TempDir dir;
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
