// A save stopped at each of its steps, by a failed call or by the process dying
// there: the progress file always holds a whole record, the last one saved or the
// new one, and a failed save says so and is retried by the next.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using namespace app;
using platform::LogType;

namespace {

// ShortWrite comes in two parts: half of the data gets through, then the write of the rest fails.
enum class Step { None, Write, ShortWrite, Flush, Rename };
enum class How { Fail, Die };

// Armed for one save into the test's folder; other calls of the process pass.
Step g_step = Step::None;
// Set to Die only in a forked child, which has its own copy of this memory, so the parent keeps
// Fail.
How g_how = How::Fail;
std::string g_folder;

// Finds the file behind a descriptor through its /proc/self/fd link, so that writes to a log or
// terminal are left alone.
bool IntoFolder(int fd) {
    if (g_step == Step::None || g_folder.empty()) return false;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so one byte of the buffer is held back for the zero set below.
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return std::strncmp(target, g_folder.c_str(), g_folder.size()) == 0;
}

// RTLD_NEXT finds the definition that follows this one in the search order, the C library's.
// Calling the plain name inside a wrapper would call the wrapper again without end.
template <class F> F Next(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

// Acts only on the armed step. A failure disarms itself, so one save meets one failure and later
// calls go through; a test reads None afterwards as proof that the step was reached. Dying uses
// _exit, which runs no exit handlers and flushes no stdio buffers.
bool Strike(Step step) {
    if (g_step != step) return false;
    if (g_how == How::Die) _exit(9);
    g_step = Step::None;
    return true;
}

}  // namespace

// The calls a save makes, each with a way to stop there.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (IntoFolder(fd)) {
        if (g_step == Step::ShortWrite && size > 1) {
            ssize_t half = real(fd, data, size / 2);
            if (g_how == How::Die) _exit(9);
            // A short count is not an error, and the caller is expected to send the rest. Of 100
            // bytes, 50 are written here, and the next call fails with ENOSPC.
            g_step = Step::Write;  // the rest then fails
            return half;
        }
        if (Strike(Step::Write)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, data, size);
}

extern "C" int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    // Strike stands last because it disarms the fault or ends the process; flushing a file
    // elsewhere must not use it up.
    if (IntoFolder(fd) && Strike(Step::Flush)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    // Here the destination path itself is compared. The check for an empty folder matters, as a
    // comparison over zero characters would match any path.
    if (!g_folder.empty() && std::strncmp(to, g_folder.c_str(), g_folder.size()) == 0 && Strike(Step::Rename)) {
        errno = EACCES;
        return -1;
    }
    return real(from, to);
}

namespace {

struct Case {
    const char* what;
    Step step;
    const char* error;  // part of the logged reason
};

const Case kCases[] = {
    {"write", Step::Write, "cannot write"},
    {"a write cut short", Step::ShortWrite, "cannot write"},
    {"flush", Step::Flush, "cannot flush"},
    {"rename", Step::Rename, "cannot replace"},
};

class SaveFaultTest : public ::testing::Test {
protected:
    SaveFaultTest() {
        platform::Application::SetPersistentDataPath(dir.path);
        Data_Controller::ResetForTests();
        // The closing slash keeps a neighbouring folder whose name merely starts the same from
        // matching.
        g_folder = dir.path + "/";
    }
    ~SaveFaultTest() override {
        g_step = Step::None;
        g_folder.clear();
        Data_Controller::ResetForTests();
    }
    std::string FileText() const { return platform::Files::ReadAllText(dir.File("UserProgress.json")).value_or("<none>"); }
    int Files() const { return static_cast<int>(platform::Files::ListFiles(dir.path).size()); }

    testing_support::TempDir dir;
    testing_support::LogCapture log;
};

TEST_F(SaveFaultTest, AFailedStepKeepsTheLastSaveAndTheNextSaveWritesTheRecord) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AppData::Data().av9VisitedNumber = 1;
        ASSERT_TRUE(AppData::SaveData());
        const std::string before = FileText();

        AppData::Data().av9VisitedNumber = 2;
        // Cleared for each case, so the error looked for below comes from this save and not from
        // an earlier one.
        log.messages.clear();
        g_step = c.step;
        EXPECT_FALSE(AppData::SaveData()) << "a failed save is not reported as done";
        EXPECT_EQ(g_step, Step::None) << "the failure was injected";
        EXPECT_EQ(FileText(), before);
        EXPECT_EQ(Files(), 1) << "no temporary file is left behind";
        EXPECT_TRUE(log.Contains(LogType::Error, c.error));
        EXPECT_EQ(AppData::Data().av9VisitedNumber, 2) << "the record stays in memory";

        ASSERT_TRUE(AppData::SaveData());
        // Drops the record in memory, so the 2 read next must come from the file.
        Data_Controller::ResetForTests();
        EXPECT_EQ(AppData::Data().av9VisitedNumber, 2);
    }
}

TEST_F(SaveFaultTest, DyingAtAStepLeavesTheLastSaveOrTheNewOne) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AppData::Data().av9VisitedNumber = 1;
        ASSERT_TRUE(AppData::SaveData());
        const std::string before = FileText();
        AppData::Data().av9VisitedNumber = 2;
        // Empties the stdio buffers before the fork, so the child holds no pending output that
        // could be printed twice.
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_step = c.step;
            g_how = How::Die;
            AppData::SaveData();
            // Reached only if the save ran past the step; the parent then sees 0 in place of 9 and
            // fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 9) << "the child died at the step";
        EXPECT_EQ(FileText(), before) << "it died before the new file took the old one's place";

        // The next launch reads it as it is, whatever the process left beside it.
        Data_Controller::ResetForTests();
        log.messages.clear();
        EXPECT_EQ(AppData::Data().av9VisitedNumber, 1);
        EXPECT_EQ(log.Count(LogType::Error), 0);
        // A process that died could not tidy up after itself, so leftovers are deleted before the
        // next case starts.
        for (const auto& f : platform::Files::ListFiles(dir.path))
            if (platform::Path::GetFileName(f) != "UserProgress.json") platform::Files::Delete(f);
    }
}

}  // namespace
