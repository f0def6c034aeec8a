/*
 * Checks the outbox against real files in a temporary folder: order and numbering, which file
 * names count as entries, what happens to damaged files, and what a killed writer leaves behind.
 * An entry is a JSON file named by its sequence number, a dash and its id. Building a second
 * FeedbackOutbox over the same folder stands for a restart, since it can only know what is on
 * disk.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>
#include <string>

#include "TestSupport.h"
#include "app/feedback/FeedbackOutbox.h"
#include "platform/core/Files.h"

using app::FeedbackOutbox;
using platform::Files;
using platform::LogType;
using platform::Path;

namespace {

class OutboxTest : public ::testing::Test {
protected:
    // This only names the folder; the tests leave it to their first Add to come up with it.
    std::string Folder() const { return dir.File("outbox"); }
    testing_support::LogCapture log;
    testing_support::TempDir dir;
};

TEST_F(OutboxTest, SubmissionsComeBackInTheOrderTheyWereMadeWithTheirIds) {
    FeedbackOutbox outbox(Folder());
    std::set<std::string> ids;
    // Twelve entries take the numbers past 9, where unpadded names sorted as text would put 10
    // ahead of 2.
    for (int i = 0; i < 12; ++i) {
        auto stored = outbox.Add("payload " + std::to_string(i), "station");
        ASSERT_TRUE(stored.has_value());
        ids.insert(stored->entry.id);
    }
    EXPECT_EQ(ids.size(), 12u) << "every submission its own id";
    // A new outbox over the same folder: a restart.
    auto pending = FeedbackOutbox(Folder()).Pending();
    ASSERT_EQ(pending.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(pending[i].entry.payload, "payload " + std::to_string(i));
        EXPECT_EQ(pending[i].entry.data_source, "station");
        EXPECT_EQ(ids.count(pending[i].entry.id), 1u);
    }
    // The entry was listed by the second outbox and is removed through the first, so entries are
    // not tied to the object that read them.
    ASSERT_TRUE(outbox.Remove(pending[0]));
    auto rest = outbox.Pending();
    ASSERT_EQ(rest.size(), 11u);
    EXPECT_EQ(rest[0].entry.payload, "payload 1");
    // Eleven entries remain at this point, so numbering by count would give 12, which is still
    // taken. The last number plus one gives 13.
    EXPECT_EQ(outbox.Add("later", "station")->sequence, 13u) << "numbering goes on after the last";
}

// Names stay readable past twelve digits, and the twelve-digit names of older outboxes too.
TEST_F(OutboxTest, NumbersPastTwelveDigitsStayReadableAndInOrder) {
    FeedbackOutbox outbox(Folder());
    ASSERT_TRUE(outbox.Add("first", "guide").has_value());
    // This is the largest twelve-digit number, put in the folder behind the back of the open
    // outbox. Its next Add must still continue from it, so the number has to come from the folder
    // and not from a counter kept in the object.
    const std::string last = Path::Combine(Folder(), "999999999999-0a1b2c3d-0000-0000-0000-000000000000.json");
    ASSERT_TRUE(Files::WriteAllText(last, R"({"id":"0a1b2c3d-0000-0000-0000-000000000000","payload":"old","data_source":"guide"})"));
    auto next = outbox.Add("past twelve digits", "guide");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->sequence, 1000000000000u);
    // Finding the prefix at position 0 means the file name starts with it.
    EXPECT_EQ(Path::GetFileName(next->path).rfind("1000000000000-", 0), 0u) << next->path;
    EXPECT_EQ(outbox.Add("and on", "guide")->sequence, 1000000000001u);
    auto pending = FeedbackOutbox(Folder()).Pending();
    std::vector<std::string> payloads;
    for (const auto& p : pending) payloads.push_back(p.entry.payload);
    // As text, "1000000000000-" sorts before "999999999999-", because 1 comes before 9. This order
    // holds only if the numbers are compared as numbers.
    EXPECT_EQ(payloads, (std::vector<std::string>{"first", "old", "past twelve digits", "and on"}));
    // Names that only look alike are not entries.
    for (const char* name : {"12-abc.json", "00000000000x-abc.json", "-000000000001.json", "99999999999999999999999-a.json"})
        ASSERT_TRUE(Files::WriteAllText(Path::Combine(Folder(), name), R"({"id":"x","payload":"p"})"));
    // The count stays at 4: the added names have too few digits, a letter among the digits, no
    // number before the dash, or a number too big for 64 bits.
    EXPECT_EQ(FeedbackOutbox(Folder()).Pending().size(), 4u);
}

TEST_F(OutboxTest, WhatAnInterruptedWriteLeavesIsClearedAndDamageIsSetAside) {
    FeedbackOutbox outbox(Folder());
    ASSERT_TRUE(outbox.Add("kept", "guide").has_value());
    const std::string half = Path::Combine(Folder(), "000000000002-abc.json.tmp-123-0");
    const std::string bad = Path::Combine(Folder(), "000000000003-def.json");
    ASSERT_TRUE(Files::WriteAllText(half, "{\"id\":\"abc\",\"pay"));
    ASSERT_TRUE(Files::WriteAllText(bad, "{\"id\":\"def\",\"pay"));
    // One call to Pending does both jobs: it deletes the temporary file and renames the unreadable
    // entry with ".bad" at the end, so the damaged text is kept but no longer listed.
    auto pending = outbox.Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].entry.payload, "kept");
    EXPECT_FALSE(Files::Exists(half));
    EXPECT_TRUE(Files::Exists(bad + ".bad"));
    EXPECT_TRUE(log.Contains(LogType::Error, "is not a submission"));
}

TEST_F(OutboxTest, KillingTheProcessWhileItWritesNeverLeavesAHalfSubmission) {
    const std::string big(20000, 'x');  // long enough that a kill can land inside a write
    // The folder is shared by the twenty rounds, so each new child writes on after the entries of
    // earlier ones and each check reads them all again.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            FeedbackOutbox outbox(Folder());
            for (int n = 0;; ++n) {
                // _exit ends the child without running the exit handlers or flushing the output
                // buffers it copied from the test process.
                if (!outbox.Add(big + std::to_string(n), "station")) _exit(3);
                // The number is sent only after Add has returned, so each one the parent reads
                // stands for a finished submission.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
            }
        }
        // With the parent's copy of the write end closed, a child that dies early makes read
        // return 0 and fails the check, where it would otherwise block for good.
        close(fds[1]);
        int n = 0;
        // Waits for 1 to 10 finished submissions depending on the round: round 0 waits for 1,
        // round 1 for 8, round 2 for 5.
        for (int wanted = 1 + (round * 7) % 10; wanted > 0; --wanted)
            ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
        // Odd rounds wait a little longer, 53 microseconds in round 1 and 159 in round 3, so that
        // the kill falls at different points of the next write.
        if (round % 2) usleep(static_cast<useconds_t>(round * 53 % 700));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the folder is read, or it could still be writing during
        // the checks.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);

        log.messages.clear();
        for (const auto& stored : FeedbackOutbox(Folder()).Pending())
            EXPECT_EQ(stored.entry.payload.substr(0, big.size()), big);
        EXPECT_EQ(log.Count(LogType::Error), 0) << "no damaged entry";
        // Pending has already run above, so a temporary file still here was not cleared, and a
        // ".bad" file would mean a damaged entry.
        for (const auto& f : Files::ListFiles(Folder()))
            EXPECT_EQ(Path::GetExtension(f), ".json") << f << " left behind";
    }
}

}  // namespace
