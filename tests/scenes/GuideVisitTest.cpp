#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GuideProgram.h"
#include "platform/core/Files.h"

namespace {

// The guide as a visitor starts it: headless, with a scripted visit.
class GuideVisitTest : public testing_support::GuideProgramTest {
protected:
    int Run(const std::string& script) { return RunGuide(script); }
    std::string Progress() const {
        // The fallback text cannot match the search and shows up in the failure message.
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
    // The expectation is the script's second line, so that is where the failure has to be
    // reported.
    EXPECT_NE(Output().find("visit.txt:2"), std::string::npos) << Output();
}

// Data folders the file system cannot hold: the guide says so and runs on, it
// never ends on an exception.
TEST_F(GuideVisitTest, ADataFolderThatCannotBeMadeIsSaidAndTheGuideRunsOn) {
    const std::string loop = dir.File("loop");
    std::filesystem::create_symlink(loop, loop);
    for (const std::string& data : {dir.File(std::string(300, 'd')), loop + "/data"}) {
        const std::string exe = std::string(QM_BINARY_DIR) + "/bin/quillmoor-guide";
        ASSERT_TRUE(platform::Files::WriteAllText(dir.File("visit.txt"), "wait 1\nexpect SplashCanvas/StartButton active\nquit\n"));
        const std::string cmd = "'" + exe + "' --headless --script '" + dir.File("visit.txt") + "' --data-dir '" + data +
                                "' > '" + dir.File("out.txt") + "' 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_NE(Output().find("cannot create the data folder"), std::string::npos) << Output();
    }
}

// Without HOME (and without an absolute XDG_DATA_HOME) there is no data folder:
// the guide refuses to start rather than write into the folder it was started in.
TEST_F(GuideVisitTest, WithoutADataFolderTheGuideRefusesToStartAndWritesNothing) {
    const std::string exe = std::string(QM_BINARY_DIR) + "/bin/quillmoor-guide";
    std::filesystem::create_directories(dir.File("cwd"));
    const std::string cmd = "cd '" + dir.File("cwd") + "' && env -u HOME XDG_DATA_HOME=relative '" + exe +
                            "' --headless > '" + dir.File("out.txt") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "\n" << Output();
    EXPECT_NE(Output().find("XDG_DATA_HOME 'relative' is not an absolute path"), std::string::npos) << Output();
    EXPECT_NE(Output().find("give one with --data"), std::string::npos) << Output();
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("cwd")));
}

}  // namespace
