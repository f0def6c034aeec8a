#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFixture.h"
#include "app/state/AppData.h"

using namespace app;
using platform::LogType;

namespace {

// The record a save number n writes: its size goes up and down with n, so a
// file cut short or mixed from two saves would not match.
void Fill(AppData& data, int32_t n) {
    data.av9VisitedNumber = n;
    data.downloads.data.clear();
    for (int i = 0; i < (n * 37) % 400; ++i)
        data.downloads.data.push_back({"save " + std::to_string(n), "assets/panel_" + std::to_string(i) + ".png",
                                       "image", n, i % 2 == 0, "", "2024-05-01"});
}

bool Matches(const AppData& data) {
    const int32_t n = data.av9VisitedNumber;
    if (data.downloads.data.size() != static_cast<size_t>((n * 37) % 400)) return false;
    for (const auto& d : data.downloads.data)
        if (d.filename != "save " + std::to_string(n) || d.project_id != n) return false;
    return true;
}

[[noreturn]] void SaveForever(int ackFd) {
    AppData& data = AppData::Data();
    for (int32_t n = data.av9VisitedNumber + 1;; ++n) {
        Fill(data, n);
        if (!AppData::SaveData()) _exit(3);
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST_F(StoreTest, KillingTheProcessDuringSavesNeverLeavesAnUnreadableFile) {
    int32_t lastSeen = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(fds[1]);
        }
        close(fds[1]);

        // Let a varying number of saves finish, then kill wherever the child is.
        int32_t acked = lastSeen;
        for (int wanted = 1 + (round * 13) % 30; wanted > 0; --wanted)
            ASSERT_EQ(read(fds[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked));
        if (round % 3 == 1) usleep(static_cast<useconds_t>(round * 97 % 2000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;
        int32_t n;
        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acked = n;
        close(fds[0]);

        // The file holds the last acknowledged save, or the one after it.
        Relaunch();
        log.messages.clear();
        AppData& data = AppData::Data();
        EXPECT_EQ(log.Count(LogType::Error), 0);
        EXPECT_GE(data.av9VisitedNumber, acked);
        EXPECT_LE(data.av9VisitedNumber, acked + 1);
        EXPECT_TRUE(Matches(data));
        lastSeen = data.av9VisitedNumber;
        for (const auto& f : platform::Files::ListFiles(dir.path))
            EXPECT_EQ(platform::Path::GetFileName(f).find("corrupt"), std::string::npos) << f;
    }
}

}  // namespace
