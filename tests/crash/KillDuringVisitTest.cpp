// The guide killed (SIGKILL) at random moments of a visit that saves often: each
// time, the progress file is a whole record, every key present, holding at least
// what the last save seen before the kill held.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Json.h"

using namespace app;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kGuide = QM_BINARY_DIR "/bin/quillmoor-guide";
const std::string kVisit = QM_SOURCE_DIR "/tests/visits/saves.txt";

// The file as a record, when it is a whole one: it parses and has every key.
std::optional<AppData> WholeRecord(const std::string& text, std::string* why) {
    platform::Json::Document doc, fresh;
    if (!doc.Parse(text, why)) return std::nullopt;
    fresh.Parse(platform::Json::ToJson(AppData{}), nullptr);
    if (doc.root().Keys() != fresh.root().Keys()) {
        *why = "keys missing or out of order";
        return std::nullopt;
    }
    return platform::Json::FromJson<AppData>(text, why);
}

// What a visit only ever adds to: counts, flags once set, the lists once made,
// panels once unlocked.
void ExpectNoOlderThan(const AppData& now, const AppData& seen) {
    EXPECT_GE(now.av9VisitedNumber, seen.av9VisitedNumber);
    EXPECT_GE(now.av11VisitedNumber, seen.av11VisitedNumber);
    EXPECT_LE(now.firstRunFlags.firstRun, seen.firstRunFlags.firstRun);
    const bool flags[][2] = {{now.AV9TutotialViewed, seen.AV9TutotialViewed},   {now.AV10TutotialViewed, seen.AV10TutotialViewed},
                             {now.AV11TutotialViewed, seen.AV11TutotialViewed}, {now.AV11HTUPrompted, seen.AV11HTUPrompted},
                             {now.ArrowsPrompted, seen.ArrowsPrompted},         {now.PinchZoomPrompted, seen.PinchZoomPrompted},
                             {now.QRScanPrompted, seen.QRScanPrompted},         {now.StickerScanPrompted, seen.StickerScanPrompted}};
    for (const auto& f : flags) EXPECT_GE(f[0], f[1]);
    const KUnlockables* lists[][2] = {{&now.av9Unlockables, &seen.av9Unlockables},
                                      {&now.av10Unlockables, &seen.av10Unlockables},
                                      {&now.av11Unlockables, &seen.av11Unlockables}};
    for (const auto& l : lists) {
        ASSERT_GE(l[0]->data.size(), l[1]->data.size());
        for (size_t i = 0; i < l[1]->data.size(); ++i) EXPECT_GE(l[0]->data[i].isUnlocked, l[1]->data[i].isUnlocked);
    }
}

pid_t StartGuide(const std::string& dataDir) {
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(kGuide.c_str(), kGuide.c_str(), "--headless", "--script", kVisit.c_str(), "--data-dir", dataDir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int Rounds() {
    const char* n = std::getenv("QM_CRASH_ROUNDS");
    return n ? std::max(1, std::atoi(n)) : 6;
}

TEST(KillDuringVisit, TheProgressFileIsAlwaysWholeAndNeverOlderThanTheLastSave) {
    // The visit once, whole, for its length and its number of saves.
    testing_support::TempDir reference;
    auto started = Clock::now();
    pid_t child = StartGuide(reference.path);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the visit itself fails: " << status;
    const double length = std::chrono::duration<double>(Clock::now() - started).count();

    std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    const unsigned seed = random();
    random.seed(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int killedMidVisit = 0, savesSeen = 0;
    for (int round = 0; round < Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing_support::TempDir dir;
        const std::string file = dir.File("UserProgress.json");
        int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.path.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);

        const auto killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                               length * std::uniform_real_distribution<double>(0.02, 0.98)(random)));
        child = StartGuide(dir.path);
        std::optional<AppData> seen;
        auto look = [&] {
            char events[4096];
            bool any = false;
            while (read(watch, events, sizeof events) > 0) any = true;
            if (!any || !platform::Files::Exists(file)) return;
            std::string why;
            auto record = WholeRecord(platform::Files::ReadAllText(file).value_or(""), &why);
            ASSERT_TRUE(record) << "a save left a file that is not a whole record: " << why;
            if (seen) ExpectNoOlderThan(*record, *seen);
            seen = std::move(record);
            ++savesSeen;
        };
        bool exited = false;
        while (Clock::now() < killAt && !exited) {
            pollfd p{watch, POLLIN, 0};
            poll(&p, 1, 2);
            look();
            exited = waitpid(child, &status, WNOHANG) == child;
        }
        if (!exited) {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            killedMidVisit += WIFSIGNALED(status);
        }
        close(watch);

        if (!platform::Files::Exists(file)) {
            EXPECT_FALSE(seen) << "a save was seen, then the file was gone";
            continue;
        }
        std::string why;
        auto last = WholeRecord(*platform::Files::ReadAllText(file), &why);
        ASSERT_TRUE(last) << "after the kill the file is not a whole record: " << why;
        if (seen) ExpectNoOlderThan(*last, *seen);

        // The next launch reads it as it is: nothing is moved aside.
        testing_support::LogCapture log;
        platform::Application::SetPersistentDataPath(dir.path);
        Data_Controller::ResetForTests();
        EXPECT_EQ(platform::Json::ToJson(AppData::Data()), platform::Json::ToJson(*last));
        EXPECT_EQ(log.Count(platform::LogType::Error), 0);
        Data_Controller::ResetForTests();
    }
    EXPECT_GE(killedMidVisit, Rounds() / 2) << "most kills should land inside the visit";
    EXPECT_GT(savesSeen, 0);
}

}  // namespace
