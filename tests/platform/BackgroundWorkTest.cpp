/*
 * Checks how work on another thread hands its result, its log lines and its failure back to the
 * main thread, and what happens when its handle is dropped. Completion is seen by stepping frames,
 * so the tests alternate steps with short sleeps that give the worker real time. The last test
 * covers the SHA-256 helpers for strings and files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "platform/core/BackgroundWork.h"
#include "platform/core/Files.h"
#include "platform/core/Hash.h"

using namespace platform;

namespace {

class BackgroundWorkTest : public testing_support::RuntimeTest {
protected:
    // Gives up silently after 10 s, so a caller that needs finished work has to check isDone()
    // afterwards.
    template <class W> void StepUntilDone(W& work) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!work->isDone() && std::chrono::steady_clock::now() < end) {
            rt.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(BackgroundWorkTest, TheResultAndWhatTheWorkLoggedArriveOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    auto work = BackgroundWork<int>::Start([mainThread](BackgroundJob&) {
        Debug::LogWarning(std::this_thread::get_id() == mainThread ? "on the main thread" : "on a worker");
        return 42;
    });
    // Even work that ends at once is not done within the frame that started it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(work->isDone());
    // The worker has had 50 ms to log, but no frame has run yet, so its warning must still be held
    // back.
    EXPECT_FALSE(log.Contains(LogType::Warning, "on a worker")) << "logged from the worker thread itself";
    StepUntilDone(work);
    ASSERT_TRUE(work->isDone());
    EXPECT_EQ(work->result(), 42);
    EXPECT_TRUE(log.Contains(LogType::Warning, "on a worker"));
    // Asking for the result a second time must not write the held warning again, so the count
    // below stays 1.
    work->result();
    EXPECT_EQ(log.Count(LogType::Warning), 1) << "written once";
}

TEST_F(BackgroundWorkTest, WorkThatThrowsGivesADefaultAndSaysWhy) {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    auto work = BackgroundWork<std::string>::Start([](BackgroundJob&) -> std::string { throw std::runtime_error("disk gone"); });
    StepUntilDone(work);
    EXPECT_EQ(work->result(), "");
    EXPECT_TRUE(log.Contains(LogType::Error, "disk gone"));
}

TEST_F(BackgroundWorkTest, DroppingTheRequestStopsTheWork) {
    std::atomic<bool> stopped{false};
    {
        auto work = BackgroundWork<bool>::Start([&stopped](BackgroundJob& job) {
            while (!job.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped = true;
            return true;
        });
        // The work loops until it is cancelled, so it cannot finish during these frames.
        rt.StepFrames(3);
        EXPECT_FALSE(work->isDone());
    }
    // Read straight after the handle's scope ends, with no wait between. Dropping the handle must
    // therefore both cancel the job and wait for it, which also keeps the worker from writing to
    // stopped after this test returns.
    EXPECT_TRUE(stopped);
}

TEST(Hash, Sha256OfBytesAndOfAFile) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    testing_support::TempDir dir;
    std::string big(200000, 'q');  // more than one read
    ASSERT_TRUE(Files::WriteAllText(dir.File("f"), big));
    EXPECT_EQ(Sha256OfFile(dir.File("f")), Sha256Hex(big));
    std::string why;
    EXPECT_FALSE(Sha256OfFile(dir.File("missing"), &why));
    EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

}  // namespace
