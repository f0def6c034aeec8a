/*
 * Exercises the file, path and data folder helpers against a real file system, with the stress on
 * bad input: missing permissions, killed writers, FIFOs, devices, link loops and overlong names.
 * Most file tests work in a temporary folder of their own and expect a failed call to return an
 * empty or false value, often with a reason. Where a call might hang or has to be killed midway,
 * it runs in a forked child and the parent judges the outcome. The data folder test changes
 * environment variables of the whole process and puts them back afterwards.
 */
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
    // A temporary file left beside a.json by either write would make this 2.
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
    // Without write permission on the folder no new file can be created in it, although a.json
    // itself stays writable. A write that goes through a new file must fail here and leave the old
    // text alone.
    chmod(dir.path.c_str(), 0500);
    std::string err;
    EXPECT_FALSE(Files::WriteAllText(f, "new", &err));
    EXPECT_FALSE(err.empty());
    // Write permission is put back so that the folder's contents can be deleted again.
    chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(*Files::ReadAllText(f), "old");
}

TEST(Files, KillingAWriterNeverLeavesATornFile) {
    TempDir dir;
    std::string f = dir.File("p.json");
    // The texts differ in both letter and length, so a cut or mixed file equals neither of them.
    std::string a(200000, 'a'), b(300000, 'b');
    ASSERT_TRUE(Files::WriteAllText(f, a));
    for (int round = 0; round < 5; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never leaves this loop by itself; the parent's SIGKILL ends it.
            for (;;) {
                Files::WriteAllText(f, b);
                Files::WriteAllText(f, a);
            }
        }
        // Waits 20, 27, 34, 41 and 48 ms in turn, so that the kill lands at different points of a
        // write.
        usleep(20000 + round * 7000);
        // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        // Reaps the child and makes sure that it is gone before the file is read.
        waitpid(pid, &status, 0);
        auto text = Files::ReadAllText(f);
        ASSERT_TRUE(text);
        // Either text will do, since the kill may come before or after a replacement. The file was
        // whole before the round, so it must be whole after it.
        EXPECT_TRUE(*text == a || *text == b) << "torn file of " << text->size() << " bytes";
    }
}

// Outside input read as files: only regular files, never blocking, never unbounded.
TEST(Files, ReadsOnlyRegularFilesAndNamesTheOnesItRefuses) {
    TempDir dir;
    const std::string fifo = dir.File("settings.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.File("frame.png");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string dangling = dir.File("gone.json");
    std::filesystem::create_symlink(dir.File("nowhere"), dangling);
    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    // The paths look like ordinary settings and image files, so a refusal has to come from the
    // kind of file and not from its name.
    struct Case {
        std::string path, kind;
    } cases[] = {{fifo, "a FIFO"}, {zero, "a device"}, {folder, "a folder"}};
    for (const Case& c : cases) {
        // A FIFO without a writer would hold a blocking open for ever; the test
        // process is forked so that a hang shows as a failure, not a stuck suite.
        pid_t child = fork();
        if (child == 0) {
            // If a read hangs, SIGALRM ends the child after 5 s. WIFEXITED is then false and the
            // parent reports the case as failed.
            alarm(5);
            std::string why;
            bool text = Files::ReadAllText(c.path, &why).has_value();
            bool bytes = Files::ReadAllBytes(c.path, &why).has_value();
            // Exit code 0 means that both reads were refused and that the reason names the path
            // and the kind. _exit skips the exit handlers and stream buffers inherited from the
            // test process, which belong to the parent.
            _exit(!text && !bytes && why.find(c.path) != std::string::npos && why.find(c.kind) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path << " status " << status;
        EXPECT_EQ(Files::Describe(c.path), c.kind);
    }
    EXPECT_FALSE(Files::ReadAllText(dangling).has_value());
    EXPECT_EQ(Files::Describe(dangling), "a link to nothing");
    // The link occupies its name even though its target is missing, so the name counts as taken
    // while the target's own name does not.
    EXPECT_TRUE(Files::Taken(dangling));
    EXPECT_FALSE(Files::Taken(dir.File("nowhere")));
    EXPECT_EQ(Files::Describe(dir.File("nowhere")), "nothing");
}

TEST(Files, RefusesAFileLargerThanItsCapWithoutReadingIt) {
    TempDir dir;
    const std::string f = dir.File("big.json");
    // One byte over the cap of 1000 used below. The later read with a cap of 1001 succeeds, so a
    // file of exactly the cap's size is accepted.
    ASSERT_TRUE(Files::WriteAllText(f, std::string(1001, 'x')));
    std::string why;
    EXPECT_FALSE(Files::ReadAllText(f, &why, 1000).has_value());
    EXPECT_NE(why.find(f), std::string::npos) << why;
    EXPECT_NE(why.find("larger than 1000 bytes"), std::string::npos) << why;
    EXPECT_EQ(Files::ReadAllBytes(f, nullptr, 1001)->size(), 1001u);
    // A link to a regular file is read like the file.
    std::filesystem::create_symlink(f, dir.File("link.json"));
    EXPECT_EQ(Files::ReadAllText(dir.File("link.json"))->size(), 1001u);
}

// Names the file system cannot take are failures, never exceptions.
TEST(Files, FolderCallsNeverThrow) {
    TempDir dir;
    // A name of 300 characters is over the 255 bytes that common Linux file systems allow for one
    // path component.
    const std::string tooLong = dir.File(std::string(300, 'a')) + "/b";
    const std::string loop = dir.File("loop");
    // A link to itself, which can never be resolved.
    std::filesystem::create_symlink(loop, loop);
    const std::string file = dir.File("file");
    ASSERT_TRUE(Files::WriteAllText(file, "x"));
    // The last two cases use a regular file where a folder is needed, first as the folder itself
    // and then as a parent in the path.
    for (const std::string& p : {tooLong, loop + "/sub", loop, file, file + "/sub"}) {
        std::string why;
        EXPECT_FALSE(Files::CreateDirectories(p, &why)) << p;
        EXPECT_FALSE(why.empty()) << p;
        EXPECT_FALSE(Files::DirectoryExists(p));
        EXPECT_FALSE(Files::Exists(p + "/x"));
        EXPECT_TRUE(Files::ListFiles(p).empty());
        EXPECT_FALSE(Files::ReadAllText(p + "/x").has_value());
        EXPECT_FALSE(Files::WriteAllText(p + "/x", "y"));
    }
    EXPECT_EQ(Files::Describe(loop), "a link loop");
}

// An absolute second part replaces the folder, and a slash already at the folder's end is not
// doubled. For extensions, the dot in the folder b.c does not count, nor does the leading dot of a
// hidden file.
TEST(Path, JoinsAndSplits) {
    EXPECT_EQ(Path::Combine("/data", "UserProgress.json"), "/data/UserProgress.json");
    EXPECT_EQ(Path::Combine("/data/", "x"), "/data/x");
    EXPECT_EQ(Path::Combine("/data", "/abs"), "/abs");
    EXPECT_EQ(Path::GetExtension("a/b.c/file.json"), ".json");
    EXPECT_EQ(Path::GetExtension("a/.hidden"), "");
    EXPECT_EQ(Path::GetFileNameWithoutExtension("a/b/panel_01.png"), "panel_01");
    EXPECT_EQ(Path::GetDirectoryName("a/b/c.txt"), "a/b");
}

// Spaces and dots inside a name are fine; what is refused is an empty name, the two special folder
// names and any separator. The backslash is refused too, although Linux allows it in file names.
TEST(Path, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"panel_01", true}, {"Panel 1.png", true}, {"", false}, {".", false}, {"..", false},
                 {"../x", false},    {"a/b", false},        {"/etc/passwd", false}, {"a\\b", false}};
    for (auto& c : cases) EXPECT_EQ(Path::IsPlainFileName(c.name), c.plain) << c.name;
}

// The XDG rules: a relative XDG_DATA_HOME is ignored, and without an absolute
// HOME there is no data folder (never the working folder), with the reason.
TEST(Application, DefaultDataFolderFollowsXdg) {
    // Saves one environment variable and restores it when the test ends, also after a failure. The
    // flag was keeps a variable that was unset apart from one set to an empty text, so each goes
    // back as it was.
    struct Env {
        const char* name;
        std::string saved;
        bool was;
        explicit Env(const char* n) : name(n), was(std::getenv(n) != nullptr) { saved = was ? std::getenv(n) : ""; }
        ~Env() { was ? setenv(name, saved.c_str(), 1) : unsetenv(name); }
        // Null removes the variable, while "" sets it to an empty text; the cases below use both.
        void Set(const char* value) const { value ? setenv(name, value, 1) : unsetenv(name); }
    } xdgEnv("XDG_DATA_HOME"), homeEnv("HOME");
    // An empty XDG_DATA_HOME acts like an unset one and gives no problem. A folder and a problem
    // can come together: with "relative/data" and a good HOME, the HOME folder is used and the
    // ignored value is still reported.
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
        std::string problem;  // a part of it; "" for none
    } cases[] = {
        {"/tmp/xdg-test", "/home/visitor", "/tmp/xdg-test/quillmoor", ""},
        {nullptr, "/home/visitor", "/home/visitor/.local/share/quillmoor", ""},
        {"", "/home/visitor", "/home/visitor/.local/share/quillmoor", ""},
        {"relative/data", "/home/visitor", "/home/visitor/.local/share/quillmoor", "XDG_DATA_HOME 'relative/data' is not an absolute path"},
        {nullptr, nullptr, "", "HOME is not set, so there is no data folder: give one with --data-dir DIR"},
        {nullptr, "visitor", "", "HOME 'visitor' is not an absolute path"},
        {"relative/data", nullptr, "", "XDG_DATA_HOME 'relative/data' is not an absolute path and is ignored; HOME is not set"},
    };
    for (const Case& c : cases) {
        xdgEnv.Set(c.xdg);
        homeEnv.Set(c.home);
        std::string problem;
        EXPECT_EQ(Application::DefaultDataPath(&problem), c.folder) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
        // With no problem expected the text must be exactly empty, so a stray warning fails the
        // case; otherwise a matching part is enough.
        if (c.problem.empty()) EXPECT_EQ(problem, "");
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

}  // namespace
