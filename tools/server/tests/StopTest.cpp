// Stopping the server from another thread, as the program's signal thread does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <sstream>

#include "ServerHarness.h"
#include "tools/server/ExhibitionServer.h"

namespace servertest {
namespace {

// A served server on an ephemeral port over a fresh SQLite folder.
struct InProcess {
    InProcess() : db(qmserver::OpenDatabase(dir.path, "", 1)), server(Options(), *db, log) {}
    static qmserver::ServeOptions Options() {
        qmserver::ServeOptions o;
        o.port = 0;
        o.threads = 2;
        return o;
    }
    // Run() on a thread of its own; true when it returned within a generous deadline.
    // A server that did not stop is stopped again, so that a failing test still ends.
    bool RunEndsAfter(const std::function<void()>& afterStart) {
        auto ran = std::async(std::launch::async, [this] { server.Run(); });
        afterStart();
        const bool ended = ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended) server.Stop();
        ran.get();
        return ended;
    }
    TempDir dir;
    std::ostringstream log;
    std::unique_ptr<qmserver::Database> db;
    qmserver::ExhibitionServer server;
};

TEST(Stopping, AStopBeforeRunMeansItDoesNotServe) {
    InProcess p;
    std::string error;
    ASSERT_TRUE(p.server.Bind(error)) << error;
    p.server.Stop();
    EXPECT_TRUE(p.RunEndsAfter([] {})) << "the stop was lost: the server kept serving";
}

// The signal thread may stop the server while Run() is still starting its loop:
// the stop must hold whenever it lands.
TEST(Stopping, AStopWhileRunStartsIsNeverLost) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        InProcess p;
        std::string error;
        ASSERT_TRUE(p.server.Bind(error)) << error;
        ASSERT_TRUE(p.RunEndsAfter([&] { p.server.Stop(); })) << "the stop was lost: the server kept serving";
    }
}

}  // namespace
}  // namespace servertest
