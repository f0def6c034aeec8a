// Transactions that run together share one commit but keep their own outcome.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ServerHarness.h"
#include "tools/server/Database.h"

namespace servertest {
namespace {

TEST(SqliteTransactions, ThoseCommittedTogetherKeepTheirOwnOutcome) {
    TempDir dir;
    auto db = qmserver::OpenDatabase(dir.path, "", 1);
    // The table is committed before any thread starts, so no insert depends on another thread's
    // outcome.
    db->Transaction([](qmserver::Connection& c) { c.ExecuteScript("CREATE TABLE t (n INTEGER PRIMARY KEY)"); });
    constexpr int kThreads = 64;
    std::atomic<int> thrown{0}, wrongError{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            try {
                db->Transaction([&](qmserver::Connection& c) {
                    // Each thread has its own key, so threads cannot collide with one another;
                    // only the second insert below repeats a key.
                    c.Execute("INSERT INTO t (n) VALUES (?)", {std::int64_t{i}});
                    // Every third fails after writing; a repeated key fails inside SQLite.
                    if (i % 3 == 1) throw std::runtime_error("refused " + std::to_string(i));
                    // The first insert succeeded, so the whole transaction has to be undone, not
                    // just the statement that failed.
                    if (i % 3 == 2) c.Execute("INSERT INTO t (n) VALUES (?)", {std::int64_t{i}});
                });
            } catch (const qmserver::DatabaseError& e) {
                if (i % 3 != 2 || !e.uniqueViolation) ++wrongError;
                ++thrown;
            } catch (const std::runtime_error& e) {
                if (std::string(e.what()) != "refused " + std::to_string(i)) ++wrongError;
                ++thrown;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrongError, 0);
    // Of 0 to 63, (64 + 2) / 3 = 22 numbers divide by three and commit; the other 42 must throw.
    EXPECT_EQ(thrown, kThreads - (kThreads + 2) / 3);
    std::vector<std::int64_t> stored;
    db->Read([&](qmserver::Connection& c) {
        c.Each("SELECT n FROM t ORDER BY n", {}, [&](const qmserver::Row& r) { stored.push_back(r.Int(0)); });
    });
    std::vector<std::int64_t> expected;
    for (int i = 0; i < kThreads; i += 3) expected.push_back(i);
    // Exactly 0, 3, up to 63. A missing number is a commit lost to a neighbour's failure; an extra
    // one is a failed write that stayed.
    EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace servertest
