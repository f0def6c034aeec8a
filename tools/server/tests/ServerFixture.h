/*
 * Runs one test body against a real server process on either storage backend, chosen by the test
 * parameter. SetUp prepares the storage, Start launches the program on it, and Client then talks
 * to it over HTTP. Query and Count look past the server and read its database directly, while
 * Export runs the program a second time on the same storage. A test must call Start before Client,
 * since the server pointer is null until then.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ServerHarness.h"
#include "tools/server/Database.h"

namespace servertest {

// The server on one storage backend: a data folder (its content folder inside
// it) and, for PostgreSQL, a fresh database of the test cluster.
class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    // A skip or failure here returns from this method only, so a derived SetUp has to check for it
    // before going on.
    void SetUp() override {
        if (GetParam() == Backend::PostgreSQL) {
            std::string why;
            if (!Postgres::Available(why)) {
                // The prefix is the start of the text the cluster sets when it finds no PostgreSQL
                // programs. That case skips the test; a cluster that is installed but does not
                // start fails it.
                if (why.rfind("no initdb", 0) == 0)
                    GTEST_SKIP() << "PostgreSQL is not installed (" << why << "): Debian's postgresql package runs these";
                FAIL() << "the test PostgreSQL cluster did not start: " << why;
            }
            databaseUrl = Postgres::NewDatabaseUrl();
        }
        contentDir = data.path + "/content";
        std::filesystem::create_directories(contentDir);
    }

    std::vector<std::string> StorageArgs() const {
        // SQLite needs just the data folder. PostgreSQL gets the content folder by name, because
        // no data folder is passed there.
        if (GetParam() == Backend::SQLite) return {"--data", data.path};
        return {"--database", databaseUrl, "--content", contentDir};
    }

    // The extra arguments follow the storage ones. A failed start is a fatal failure with the
    // server's log as its message.
    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = StorageArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ServerProcess>(args);
        ASSERT_TRUE(server->started()) << server->Log();
    }

    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", server->port());
        c.set_connection_timeout(10);
        c.set_read_timeout(30);
        return c;
    }

    // What the server stored, read through the same library.
    std::unique_ptr<qmserver::Database> Db() const {
        return GetParam() == Backend::SQLite ? qmserver::OpenDatabase(data.path, "", 1)
                                             : qmserver::OpenDatabase("", databaseUrl, 1);
    }
    qmserver::Rows Query(const std::string& sql, const std::vector<qmserver::Value>& params = {}) const {
        qmserver::Rows rows;
        // The rows are copied out through the reference capture, and the database object opened
        // for this query closes at the end of the statement.
        Db()->Transaction([&](qmserver::Connection& c) { rows = c.Query(sql, params); });
        return rows;
    }
    std::int64_t Count(const std::string& table) const {
        return Query("SELECT COUNT(*) FROM " + table).at(0).Int(0);
    }

    Outcome Export(const std::string& what) const {
        std::vector<std::string> args = {"export", what, "--csv"};
        auto storage = StorageArgs();
        // The first two entries name the storage: for SQLite that is the entire list, for
        // PostgreSQL it leaves out --content and its folder.
        args.insert(args.end(), storage.begin(), storage.begin() + 2);
        return RunProgram(args);
    }

    // Declared before the server, so it is destroyed after it: the process has stopped by the time
    // its folder is removed.
    TempDir data;
    std::string databaseUrl;
    std::string contentDir;
    std::unique_ptr<ServerProcess> server;
};

inline std::string ParamName(const ::testing::TestParamInfo<Backend>& info) { return BackendName(info.param); }

// The empty first argument leaves out the instantiation prefix, so names read like
// Staff.SomeTest/SQLite.
#define SERVER_BACKENDS(Suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), ParamName)

}  // namespace servertest
