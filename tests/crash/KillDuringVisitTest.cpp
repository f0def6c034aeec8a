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
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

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

// Saves that have replaced the file since the last call (its renames into place).
int SavesSince(int watch) {
    alignas(inotify_event) char buffer[4096];
    int saves = 0;
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "UserProgress.json") ++saves;
            p += sizeof(inotify_event) + e->len;
        }
    return saves;
}

int Watch(const std::string& dir) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0) inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO);
    return watch;
}

TEST(KillDuringVisit, TheProgressFileIsAlwaysWholeAndNeverOlderThanTheLastSave) {
    // The visit once, whole, for its number of saves.
    testing_support::TempDir reference;
    int watch = Watch(reference.path);
    ASSERT_GE(watch, 0);
    pid_t child = StartGuide(reference.path);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the visit itself fails: " << status;
    const int saves = SavesSince(watch);
    close(watch);
    ASSERT_GE(saves, 3) << "the visit should save as it goes";

    // Killed after a random number of saves and a random moment more, so the kill
    // lands anywhere in the visit however fast the machine runs it.
    std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    const unsigned seed = random();
    random.seed(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int killedMidVisit = 0;
    for (int round = 0; round < Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing_support::TempDir dir;
        const std::string file = dir.File("UserProgress.json");
        watch = Watch(dir.path);
        ASSERT_GE(watch, 0);
        const int killAfter = std::uniform_int_distribution<int>(0, saves - 1)(random);
        const auto extra = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random));

        child = StartGuide(dir.path);
        std::optional<AppData> seen;
        int seenSaves = 0;
        std::optional<Clock::time_point> killAt;
        bool exited = false;
        while (!exited && (!killAt || Clock::now() < *killAt)) {
            pollfd p{watch, POLLIN, 0};
            poll(&p, 1, 2);
            if (int n = SavesSince(watch)) {
                seenSaves += n;
                std::string why;
                auto record = WholeRecord(platform::Files::ReadAllText(file).value_or(""), &why);
                ASSERT_TRUE(record) << "a save left a file that is not a whole record: " << why;
                if (seen) ExpectNoOlderThan(*record, *seen);
                seen = std::move(record);
            }
            if (!killAt && seenSaves >= killAfter) killAt = Clock::now() + extra;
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
    EXPECT_GE(killedMidVisit, (Rounds() + 1) / 2) << "most kills should land inside the visit";
}

}  // namespace
