/*
 * Runs analytics sessions, timers and events on a hand-moved clock and checks the JSON files they
 * leave in a temporary folder. A running session is kept in the working file; ending it moves it
 * to the cumulative file. Most tests go through RunSession, then read a file back with ReadFile
 * and tell sessions apart by Mark. The analytics state is static, so the fixture clears it before
 * and after each test, and ResetForTests with Forget also plays the part of a program that died
 * and was started again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "toolkit/analytics/KAnalytics.h"
#include "toolkit/analytics/KAnalyticsClock.h"
#include "toolkit/analytics/KAnalyticsController.h"
#include "toolkit/analytics/KAnalyticsDataController.h"

using namespace platform;
using testing_support::TempDir;

namespace {

// A clock the test moves by hand.
double g_now = 1000.0;
// Counted apart from g_now, and neither is reset between tests in one process. Tests therefore
// compare differences or call FakeStamp() again, and don't expect fixed times.
int g_stampSeconds = 0;
std::string FakeStamp() {
    char text[32];
    // Only minutes and seconds move: 3725 s gives 62 % 60 = 2 and 3725 % 60 = 5, so "10:02:05",
    // with the hour still 10.
    std::snprintf(text, sizeof text, "2026-12-24 10:%02d:%02d", (g_stampSeconds / 60) % 60, g_stampSeconds % 60);
    return text;
}
void Advance(double seconds) {
    g_now += seconds;
    // The cast drops fractions: Advance(0.5) moves g_now but leaves the stamp as it was.
    g_stampSeconds += static_cast<int>(seconds);
}

// Its Fields visits nothing, so it serializes to "{}", the case in which SaveEventObject warns.
struct NoFields {
    template <class F> void Fields(F&) {}
};

class AnalyticsTest : public testing_support::RuntimeTest {
protected:
    // The folder and the clock are replaced first, so that nothing here touches real data or real
    // time. The session limit is set again because one test lowers it to 2 and the value is
    // static.
    AnalyticsTest() {
        Application::SetPersistentDataPath(dir.path);
        KAnalyticsClock::SetForTests([] { return g_now; }, FakeStamp);
        KAnalytics::ResetForTests();
        KAnalyticsDataController::Forget();
        KAnalyticsDataController::SetMaxSessions(10000);
    }
    // This body runs before dir and the base's runtime are destroyed, so the folder still exists
    // while the sessions are cleared.
    ~AnalyticsTest() override {
        KAnalytics::ResetForTests();
        KAnalyticsDataController::Forget();
        KAnalyticsClock::Reset();
    }
    // A missing or unreadable file fails the test but still returns, with an empty record. Callers
    // must therefore check the number of sessions with ASSERT before they index into them.
    KAnalyticsData ReadFile(const std::string& name) {
        auto text = Files::ReadAllText(dir.File(name));
        EXPECT_TRUE(text) << name;
        auto data = Json::FromJson<KAnalyticsData>(text ? *text : "");
        EXPECT_TRUE(data) << name;
        return data ? *data : KAnalyticsData{};
    }
    // One whole session with one event marking it.
    void RunSession(const std::string& mark, double seconds = 1.0) {
        KAnalytics::StartSession();
        KAnalytics::SaveEvent("mark", mark);
        Advance(seconds);
        KAnalytics::EndSession();
    }
    // The data of the first event, which RunSession makes the mark. A session without events gives
    // an empty string.
    static std::string Mark(const KSession& s) { return s.events.empty() ? "" : s.events.front().data; }
    TempDir dir;
};

struct TimerCase {
    const char* name;
    // Seconds from the start: pause begins, pause ends (< 0: never), stop.
    double pauseAt, resumeAt, stopAt;
    // Seconds StopTimer should return, with the paused time left out.
    float expected;
};

// The second case runs 30 s with a pause from 5 to 15, so 30 - 10 = 20. In the third the pause is
// still open at the stop, and only the 5 s before it count.
TEST_F(AnalyticsTest, TimerLeavesOutItsPauses) {
    const TimerCase cases[] = {
        {"no pause", -1, -1, 12, 12.0f},
        {"paused 10 s, resumed, stopped at 30", 5, 15, 30, 20.0f},
        {"stopped while paused: up to the pause", 5, -1, 12, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = g_now;
        KTimer t(true);
        if (c.pauseAt >= 0) {
            // g_now is set from `start` and not advanced, so the times in a case are offsets and
            // not steps.
            g_now = start + c.pauseAt;
            t.PauseTimerStart();
        }
        if (c.resumeAt >= 0) {
            g_now = start + c.resumeAt;
            t.PauseTimerStop();
        }
        g_now = start + c.stopAt;
        EXPECT_NEAR(t.StopTimer(), c.expected, 1e-3);
        EXPECT_FALSE(t.isRunning);
        EXPECT_FALSE(t.isPaused);
    }
}

// StartTimer(true) moves the start but leaves the 5 s pause on the books: 8 s after the restart
// the timer reports 8 - 5 = 3.
TEST_F(AnalyticsTest, ResetRestartsTheClockButKeepsFinishedPauses) {
    KTimer t(true);
    t.PauseTimerStart();
    Advance(5);
    t.PauseTimerStop();
    Advance(100);
    t.StartTimer(true);
    Advance(8);
    EXPECT_NEAR(t.StopTimer(), 3.0f, 1e-3);
}

// Lookups ignore case and treat a space like an underscore. Starting a timer that already runs
// returns null and leaves the first one running, which is why the stop still reports the full 4 s.
TEST_F(AnalyticsTest, KeysDifferingInCaseAndSpacesNameOneTimer) {
    KAnalytics::StartSession();
    ASSERT_NE(KAnalytics::StartTimer("Panel Page"), nullptr);
    EXPECT_EQ(KAnalytics::StartTimer("panel_PAGE"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "KAnalytics: Timer Already Exists"));
    EXPECT_NE(KAnalytics::FindTimer("PANEL page"), nullptr);
    Advance(4);
    EXPECT_NEAR(KAnalytics::StopTimer("panel page"), 4.0f, 1e-3);
    EXPECT_EQ(KAnalytics::timerCount(), 0u);
    // Stopping removed the timer, so a second stop finds nothing, logs that and returns 0.
    EXPECT_EQ(KAnalytics::StopTimer("panel page"), 0.0f);
    EXPECT_TRUE(log.Contains(LogType::Log, "KAnalytics: Could not find timer to stop : panel page"));
}

// Guards against taking the seconds part of a duration for the whole: 150 s must not come out as
// 30, nor 3725 s as 5. The last case checks that fractions survive.
TEST_F(AnalyticsTest, SessionLengthIsItsTotalSeconds) {
    const struct {
        double seconds;
    } cases[] = {{150.0}, {3725.0}, {0.5}};
    for (const auto& c : cases) {
        KAnalytics::StartSession();
        Advance(c.seconds);
        KAnalytics::EndSession();
        auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
        ASSERT_FALSE(complete.sessions.empty());
        // The cumulative file grows with each case, but the newest batch is put first, so front()
        // is the session just ended.
        EXPECT_NEAR(complete.sessions.front().length, c.seconds, 1e-2);
        EXPECT_TRUE(complete.sessions.front().session_complete);
        EXPECT_FALSE(complete.sessions.front().end_time.empty());
    }
}

TEST_F(AnalyticsTest, EventsAreRecordedWithTheirTypesAndSaved) {
    KAnalytics::StartSession();
    KAnalytics::SaveEvent("Trail Chosen", std::string("AV9"), {"trail"});
    KAnalytics::SaveEvent("count", 3);
    KAnalytics::SaveEvent("ratio", 0.5f);
    KAnalytics::SaveEvent("ok", true);
    // An object without fields draws the warning, yet the event is still recorded.
    KAnalytics::SaveEventObject("Empty Object", NoFields{});
    EXPECT_TRUE(log.Contains(LogType::Warning, "KAnalytics: Could not serialize data, try using SaveEvent() instead ?"));

    // The session has not been ended, so this shows that events reach the working file as they are
    // saved.
    auto working = ReadFile(KAnalyticsDataController::FileName);
    ASSERT_EQ(working.sessions.size(), 1u);
    const auto& e = working.sessions[0].events;
    ASSERT_EQ(e.size(), 5u);
    // Compares every field at once. The key has been put in lower case with an underscore, and the
    // stamp matches because the clock has not moved since the event.
    EXPECT_EQ(e[0], (KAnalyticsEvent{"trail_chosen", "String", "AV9", FakeStamp(), {"trail"}}));
    EXPECT_EQ(e[1].type, "Int32");
    EXPECT_EQ(e[1].data, "3");
    EXPECT_EQ(e[2].type, "Single");
    EXPECT_EQ(e[2].data, "0.5");
    EXPECT_EQ(e[3].type, "Boolean");
    EXPECT_EQ(e[3].data, "True");
    EXPECT_EQ(e[4].key, "Empty Object");  // object keys stay as given
    EXPECT_EQ(e[4].type, "JSON");
    EXPECT_EQ(e[4].data, "{}");
}

// Each timer stopped by the session's end becomes an event holding its seconds. "second" starts at
// 1 s and "first" at 0 s; the session ends at 3 s, so they read 2 and 3, in that order.
TEST_F(AnalyticsTest, EndingASessionStopsItsTimersLastStartedFirst) {
    KAnalytics::StartSession();
    KAnalytics::StartTimer("first");
    Advance(1);
    KAnalytics::StartTimer("second");
    Advance(2);
    KAnalytics::EndSession();
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 1u);
    const auto& e = complete.sessions[0].events;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].key, "second");
    EXPECT_EQ(e[0].data, "2");
    EXPECT_EQ(e[1].key, "first");
    EXPECT_EQ(e[1].data, "3");
}

TEST_F(AnalyticsTest, RecordingWithoutASessionIsLoggedAndIgnored) {
    KAnalytics::SaveEvent("lonely", 1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "KAnalytics: No session running, event ignored: lonely"));
    KAnalytics::EndSession();
    EXPECT_TRUE(log.Contains(LogType::Log, "KAnalytics: No session currently running !"));
    KAnalytics::StartSession();
    KAnalytics::StartSession();
    EXPECT_TRUE(log.Contains(LogType::Log, "KAnalytics: Session already running !"));
    EXPECT_EQ(KAnalytics::GetSessions().size(), 1u);
    // The early event was dropped, not held back for the next session, and the second StartSession
    // added nothing.
    EXPECT_TRUE(KAnalytics::GetSessions()[0].events.empty());
}

TEST_F(AnalyticsTest, TheFilesHaveTheNamesEarlierVersionsWrote) {
    // Earlier installations left files by these names: a rename would lose them.
    KAnalytics::StartSession();
    KAnalytics::SaveEvent("mark", std::string("named"));
    // The names are spelled out here, not taken from the constants, so that changing a constant
    // fails the test.
    EXPECT_TRUE(Files::Exists(dir.File("KAnalyticsData.json")));
    KAnalytics::EndSession();
    EXPECT_TRUE(Files::Exists(dir.File("KAnalyticsData_Complete.json")));
}

TEST_F(AnalyticsTest, CloseOutPutsTheNewestBatchFirstAndDeletesTheWorkingFile) {
    RunSession("one");
    EXPECT_FALSE(Files::Exists(dir.File(KAnalyticsDataController::FileName)));
    RunSession("two");
    EXPECT_FALSE(Files::Exists(dir.File(KAnalyticsDataController::FileName)));
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 2u);
    EXPECT_EQ(Mark(complete.sessions[0]), "two");
    EXPECT_EQ(Mark(complete.sessions[1]), "one");
}

TEST_F(AnalyticsTest, ASessionOfAKilledRunIsCarriedIntoTheNextCloseOut) {
    KAnalytics::StartSession();
    KAnalytics::SaveEvent("mark", std::string("killed"));
    // The program dies here: nothing ends the session.
    KAnalytics::ResetForTests();
    // Forget drops what the data controller holds in memory, so the killed session can only come
    // back from the working file.
    KAnalyticsDataController::Forget();

    RunSession("next");
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 2u);
    // Both sessions leave in one batch, and a batch keeps its own order, oldest first. Only
    // separate batches are stacked newest first.
    EXPECT_EQ(Mark(complete.sessions[0]), "killed");
    EXPECT_FALSE(complete.sessions[0].session_complete);
    EXPECT_TRUE(complete.sessions[0].end_time.empty());
    EXPECT_EQ(Mark(complete.sessions[1]), "next");
    EXPECT_TRUE(complete.sessions[1].session_complete);
}

TEST_F(AnalyticsTest, AKillBetweenTheTwoWritesCountsNoSessionTwice) {
    RunSession("one");
    // The cumulative file was written, then the program died before the working
    // file was deleted: the working file still holds the same batch.
    const auto complete = Files::ReadAllText(dir.File(KAnalyticsDataController::CompleteFileName));
    ASSERT_TRUE(complete);
    // The working file now holds "one" again. Starting "two" picks it up, so the close-out batch
    // contains a session that the cumulative file already has.
    ASSERT_TRUE(Files::WriteAllText(dir.File(KAnalyticsDataController::FileName), *complete));
    KAnalyticsDataController::Forget();

    RunSession("two");
    auto after = ReadFile(KAnalyticsDataController::CompleteFileName);
    // Without a check for sessions already stored, "one" would appear twice and the count would be
    // 3.
    ASSERT_EQ(after.sessions.size(), 2u);
    EXPECT_EQ(Mark(after.sessions[0]), "two");
    EXPECT_EQ(Mark(after.sessions[1]), "one");
}

// An empty file counts as damaged too. In each case the session that follows must still be saved,
// and the old text must survive unchanged under a new name.
TEST_F(AnalyticsTest, DamagedFilesAreSetAsideNotReplaced) {
    const struct {
        const char* name;
        std::string file;
        std::string text;
    } cases[] = {
        {"broken working file", KAnalyticsDataController::FileName, "{\"sessions\": [ {"},
        {"empty working file", KAnalyticsDataController::FileName, ""},
        {"broken cumulative file", KAnalyticsDataController::CompleteFileName, "not json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that a file set aside by an earlier case isn't counted in
        // this one.
        TempDir folder;
        Application::SetPersistentDataPath(folder.path);
        // Needed after the change of folder: data remembered from the previous one would keep the
        // damaged file from being read.
        KAnalyticsDataController::Forget();
        ASSERT_TRUE(Files::WriteAllText(folder.File(c.file), c.text));

        RunSession("fresh");

        std::vector<std::string> aside;
        // rfind with position 0 tests for a prefix; whatever follows ".corrupt-" in the name is
        // left open.
        for (const auto& f : std::filesystem::directory_iterator(folder.path))
            if (f.path().filename().string().rfind(c.file + ".corrupt-", 0) == 0) aside.push_back(f.path().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(*Files::ReadAllText(aside[0]), c.text);
        auto text = Files::ReadAllText(folder.File(KAnalyticsDataController::CompleteFileName));
        ASSERT_TRUE(text);
        auto complete = Json::FromJson<KAnalyticsData>(*text);
        ASSERT_TRUE(complete);
        ASSERT_EQ(complete->sessions.size(), 1u);
        EXPECT_EQ(Mark(complete->sessions[0]), "fresh");
    }
}

TEST_F(AnalyticsTest, AFailedWriteKeepsTheRecord) {
    // A folder where the cumulative file should be: it cannot be written.
    std::filesystem::create_directory(dir.File(KAnalyticsDataController::CompleteFileName));
    // The close-out fails here, but the session itself has ended, so it is kept in the working
    // file marked complete.
    RunSession("kept");
    EXPECT_TRUE(log.Contains(LogType::Error, "KT: Could not write"));
    // The working file still holds the session for the next close-out.
    auto working = ReadFile(KAnalyticsDataController::FileName);
    ASSERT_EQ(working.sessions.size(), 1u);
    EXPECT_EQ(Mark(working.sessions[0]), "kept");
    EXPECT_TRUE(working.sessions[0].session_complete);

    // With the folder gone the file can be written again, and the next close-out carries both
    // sessions as one batch, "kept" first.
    std::filesystem::remove(dir.File(KAnalyticsDataController::CompleteFileName));
    RunSession("later");
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 2u);
    EXPECT_EQ(Mark(complete.sessions[0]), "kept");
    EXPECT_EQ(Mark(complete.sessions[1]), "later");
}

// With a limit of 2, the third close-out puts "c" in front of "b" and "a", and the oldest, "a",
// falls off the end.
TEST_F(AnalyticsTest, TheCumulativeFileKeepsTheNewestSessions) {
    KAnalyticsDataController::SetMaxSessions(2);
    RunSession("a");
    RunSession("b");
    RunSession("c");
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 2u);
    EXPECT_EQ(Mark(complete.sessions[0]), "c");
    EXPECT_EQ(Mark(complete.sessions[1]), "b");
}

TEST_F(AnalyticsTest, TheLogNamesTheFileNotItsContent) {
    RunSession("secret-looking text");
    // Makes the second session read the cumulative file again, so that the messages about loading
    // are checked as well as those about writing.
    KAnalyticsDataController::Forget();
    RunSession("second");
    for (const auto& m : log.messages) EXPECT_EQ(m.message.find("secret-looking"), std::string::npos) << m.message;
    EXPECT_TRUE(log.Contains(LogType::Log, "KT: Loaded 1 session from " + dir.File(KAnalyticsDataController::CompleteFileName)));
}

TEST_F(AnalyticsTest, ControllerTheFirstWinsAndPauseSplitsSessions) {
    auto* a = GameObject::Create("Analytics A");
    a->AddComponent<KAnalyticsController>();
    auto* b = GameObject::Create("Analytics B");
    b->AddComponent<KAnalyticsController>();
    // Gives both controllers time to start. The second one finds the first in place and removes
    // its own component, not the first's.
    rt.StepFrames(2);
    EXPECT_EQ(KAnalyticsController::Instance(), a->GetComponent<KAnalyticsController>());
    EXPECT_EQ(b->GetComponent<KAnalyticsController>(), nullptr);
    ASSERT_NE(KAnalytics::currentSession(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Log, "KT: Starting Session Automatically"));
    const std::string firstStart = KAnalytics::currentSession()->start_time;

    Advance(3);
    // Pausing the runtime ends the session and resuming opens a new one. The 5 s in between belong
    // to neither, so the first session's length is 3.
    rt.SetPaused(true);
    EXPECT_EQ(KAnalytics::currentSession(), nullptr);
    Advance(5);
    rt.SetPaused(false);
    ASSERT_NE(KAnalytics::currentSession(), nullptr);
    // The stamps differ by 3 + 5 = 8 s, enough to tell the two sessions apart.
    EXPECT_NE(KAnalytics::currentSession()->start_time, firstStart);
    auto complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 1u);
    EXPECT_TRUE(complete.sessions[0].session_complete);
    EXPECT_NEAR(complete.sessions[0].length, 3.0f, 1e-3);

    // Called here and not left to the destructor, so that the session it ends can be read back
    // from the file.
    rt.Shutdown();
    complete = ReadFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_EQ(complete.sessions.size(), 2u);
    EXPECT_TRUE(log.Contains(LogType::Log, "KT: Ending Session Automatically"));
}

}  // namespace
