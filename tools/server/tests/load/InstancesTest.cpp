// Several servers on one PostgreSQL behind Debian's HAProxy, under load, one of
// them killed half way. QM_LOAD_FULL=1 runs the full form (500 clients); the
// short form runs in CI.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "tools/server/tests/ServerHarness.h"
#include "tools/server/Database.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
// Runs three server processes on one PostgreSQL database behind HAProxy and has many client
// threads post surveys through it, while one server is killed on the way. Clients repeat a post
// until it is acknowledged and note the ones that were. Afterwards the table is read directly and
// compared with those notes, which shows both lost and doubled posts. A staff login made before
// the load is tried on the instances before and after it, as sessions have to live in the shared
// database.
constexpr const char* kPassword = "tapestry-staff-2026";

TEST(Instances, ThreeBehindABalancerLoseNoAcknowledgedPostWhenOneIsKilled) {
    std::string why;
    if (!Postgres::Available(why)) GTEST_SKIP() << "no PostgreSQL cluster: " << why;
    if (Balancer::Program().empty()) GTEST_SKIP() << "HAProxy is not installed (scripts/setup installs it)";
    // Only whether the variable is set counts, not its value. The short form makes 60 * 8 = 480
    // posts, the full one 500 * 20 = 10000.
    const bool full = std::getenv("QM_LOAD_FULL") != nullptr;
    const int clients = full ? 500 : 60, postsEach = full ? 20 : 8;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // A process may raise its soft limit up to the hard one without extra rights. This comes
    // before the servers and HAProxy start because child processes inherit it, and every
    // connection costs descriptors.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    TempDir dir;
    const std::string url = Postgres::NewDatabaseUrl();
    fs::create_directories(dir.path + "/content");
    std::ofstream(dir.path + "/pw") << kPassword << "\n";
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{
            "--database", url, "--content", dir.path + "/content", "--staff-password-file", dir.path + "/pw",
            "--trust-proxy", "127.0.0.1", "--connections-per-address", "8192", "--threads", "16"}));
        ASSERT_TRUE(servers.back()->started()) << servers.back()->Log();
        ports.push_back(servers.back()->port());
    }
    Balancer balancer(dir.path, ports);
    ASSERT_TRUE(balancer.ready()) << "HAProxy did not answer on port " << balancer.port();

    // A staff login through the balancer opens the dashboard on every instance.
    httplib::Client front("127.0.0.1", balancer.port());
    auto login = front.Post("/staff/login", "password=" + std::string(kPassword), "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 303) << login->body;
    const std::string setCookie = login->get_header_value("Set-Cookie");
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    for (int port : ports) {
        // Goes past the balancer, which would otherwise choose the instance and could leave one
        // untested.
        httplib::Client direct("127.0.0.1", port);
        auto page = direct.Get("/staff", {{"Cookie", cookie}});
        ASSERT_TRUE(page);
        EXPECT_NE(page->body.find("Log out"), std::string::npos) << "instance on " << port << " did not know the login";
    }

    // Guides post through the balancer and, like the outbox, send again what
    // was not acknowledged; one instance is killed once a third is through.
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> done{0}, gaveUp{0};
    std::atomic<bool> killed{false};
    const int total = clients * postsEach;
    std::vector<std::thread> guides;
    for (int c = 0; c < clients; ++c) {
        guides.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", balancer.port());
            client.set_connection_timeout(5);
            client.set_read_timeout(20);
            client.set_keep_alive(true);
            for (int p = 0; p < postsEach; ++p) {
                // One name per post, used as its source and as its Idempotency-Key. It stays the
                // same on each repeat, so a post that was stored but whose answer got lost can be
                // recognised, and its row can be found later.
                const std::string source = "guide-" + std::to_string(c) + "-" + std::to_string(p);
                const std::string payload =
                    R"({"data":[{"id":1,"question":"How was it?","answer":"Good"}],"data_source":")" + source + "\"}";
                httplib::Params form{{"payload", payload}, {"data-source", source}};
                const std::string body = httplib::detail::params_to_query_str(form);
                bool stored = false;
                // At most 20 tries with 200 ms between them, about 4 seconds of waiting besides
                // the requests themselves. A broken connection gives an empty result and counts as
                // not stored.
                for (int attempt = 0; attempt < 20 && !stored; ++attempt) {
                    auto res = client.Post("/api/feedback", {{"Idempotency-Key", source}}, body,
                                           "application/x-www-form-urlencoded");
                    stored = res && res->status == 201;
                    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                std::lock_guard lock(mutex);
                if (stored) acknowledged.insert(source);
                else ++gaveUp;
                // `done` rises for stored and abandoned posts alike and passes each number once,
                // so the kill happens at one definite point: after 160 of 480 posts in the short
                // form.
                if (++done == total / 3 && !killed.exchange(true)) servers[1]->Kill();
            }
        });
    }
    for (auto& t : guides) t.join();
    // Without this check a run in which no server was killed could pass.
    EXPECT_TRUE(killed);
    EXPECT_EQ(gaveUp, 0);

    std::set<std::string> stored;
    std::int64_t rows = 0;
    auto db = qmserver::OpenDatabase("", url, 1);
    db->Read([&](qmserver::Connection& c) {
        c.Each("SELECT data_source FROM feedback_submissions", {}, [&](const qmserver::Row& r) {
            // The set drops repeats while `rows` counts them: one post stored twice would give 481
            // rows for 480 names.
            stored.insert(r.Text(0));
            ++rows;
        });
    });
    size_t lost = 0;
    // Looks only from the acknowledged posts to the table, since these are the ones the server
    // promised to keep.
    for (const auto& a : acknowledged) lost += stored.count(a) ? 0 : 1;
    EXPECT_EQ(lost, 0u) << "acknowledged posts missing from the database";
    EXPECT_EQ(rows, static_cast<std::int64_t>(stored.size())) << "a post was stored twice";
    EXPECT_EQ(acknowledged.size(), static_cast<size_t>(total));

    // The login still holds on the instances left.
    for (int i : {0, 2}) {
        httplib::Client direct("127.0.0.1", ports[i]);
        auto page = direct.Get("/staff", {{"Cookie", cookie}});
        ASSERT_TRUE(page);
        EXPECT_NE(page->body.find("Log out"), std::string::npos);
    }
}

}  // namespace
}  // namespace servertest
