#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"

using namespace platform;
using testing_support::TempDir;

namespace {

TEST(Files, WriteReplacesWholeAndLeavesNoTemporaryFiles) {
    TempDir dir;
    std::string f = dir.File("a.json");
    ASSERT_TRUE(Files::WriteAllText(f, "first version, longer"));
    ASSERT_TRUE(Files::WriteAllText(f, "second"));
    EXPECT_EQ(*Files::ReadAllText(f), "second");
    EXPECT_EQ(Files::ListFiles(dir.path).size(), 1u);
}

TEST(Files, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    if (geteuid() == 0) {
        // root ignores folder permissions; use a missing folder instead
        std::string err;
        EXPECT_FALSE(Files::WriteAllText("/nonexistent-folder/x.json", "x", &err));
        EXPECT_NE(err.find("cannot create"), std::string::npos) << err;
        return;
    }
    TempDir dir;
    std::string f = dir.File("a.json");
    ASSERT_TRUE(Files::WriteAllText(f, "old"));
    chmod(dir.path.c_str(), 0500);
    std::string err;
    EXPECT_FALSE(Files::WriteAllText(f, "new", &err));
    EXPECT_FALSE(err.empty());
    chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(*Files::ReadAllText(f), "old");
}

TEST(Files, KillingAWriterNeverLeavesATornFile) {
    TempDir dir;
    std::string f = dir.File("p.json");
    std::string a(200000, 'a'), b(300000, 'b');
    ASSERT_TRUE(Files::WriteAllText(f, a));
    for (int round = 0; round < 5; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) {
                Files::WriteAllText(f, b);
                Files::WriteAllText(f, a);
            }
        }
        usleep(20000 + round * 7000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        auto text = Files::ReadAllText(f);
        ASSERT_TRUE(text);
        EXPECT_TRUE(*text == a || *text == b) << "torn file of " << text->size() << " bytes";
    }
}

TEST(Path, JoinsAndSplits) {
    EXPECT_EQ(Path::Combine("/data", "UserProgress.json"), "/data/UserProgress.json");
    EXPECT_EQ(Path::Combine("/data/", "x"), "/data/x");
    EXPECT_EQ(Path::Combine("/data", "/abs"), "/abs");
    EXPECT_EQ(Path::GetExtension("a/b.c/file.json"), ".json");
    EXPECT_EQ(Path::GetExtension("a/.hidden"), "");
    EXPECT_EQ(Path::GetFileNameWithoutExtension("a/b/panel_01.png"), "panel_01");
    EXPECT_EQ(Path::GetDirectoryName("a/b/c.txt"), "a/b");
}

TEST(Path, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"panel_01", true}, {"Panel 1.png", true}, {"", false}, {".", false}, {"..", false},
                 {"../x", false},    {"a/b", false},        {"/etc/passwd", false}, {"a\\b", false}};
    for (auto& c : cases) EXPECT_EQ(Path::IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(Application, DefaultDataFolderFollowsXdg) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Application::DefaultDataPath(), "/tmp/xdg-test/quillmoor");
    unsetenv("XDG_DATA_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
    EXPECT_EQ(Application::DefaultDataPath(), home + "/.local/share/quillmoor");
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
