// The exhibition server under load, beside a plain cpp-httplib + SQLite (WAL)
// server with TCP_NODELAY doing the same insert in the same run:
//   BM_FeedbackPosts/clients  posts per second, p50 and p99 (SQLite, PostgreSQL, plain)
//   BM_Export/rows            the staff CSV export: first byte, total, the server's peak
//                             memory; the dashboard's time; beside a plain read of the rows
//   BM_Instances/clients      three instances behind HAProxy against one
// QM_BENCH_SECONDS (default 3) sets each load's length, QM_BENCH_ROWS (default
// 1000000) the export's rows.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tools/server/Database.h"
#include "tools/server/FeedbackStore.h"
#include "tools/server/tests/ServerHarness.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::Balancer;
using servertest::Postgres;
using servertest::ServerProcess;
using servertest::TempDir;

// BM_Export writes this to the server's password file and also puts it into the login form as it
// stands, without percent-encoding. It must therefore keep to characters that mean themselves in a
// form body: an ampersand, a plus or a percent sign would reach the server as something else.
constexpr const char* kPassword = "tapestry-staff-2026";

// Fractions count: "0.5" gives 500 ms, and an unset variable gives 3000 ms. Text that is not a
// number reads as 0, so the load ends before its first post.
std::chrono::milliseconds LoadTime() {
    const char* s = std::getenv("QM_BENCH_SECONDS");
    return std::chrono::milliseconds(static_cast<long>((s ? std::atof(s) : 3.0) * 1000));
}

// Text that is not a number reads as 0, which makes BM_Export run over an empty store.
long Rows() {
    const char* s = std::getenv("QM_BENCH_ROWS");
    return s ? std::atol(s) : 1000000;
}

// The payload is JSON carried inside a form field, so it is percent-encoded along with the rest.
// The source appears twice, in the JSON and as a form field of its own; PlainServer stores the
// form field. With two answers, each post costs PlainServer one submission row, two answer rows
// and one key row.
std::string SurveyBody(const std::string& source) {
    nlohmann::json payload = {
        {"data", nlohmann::json::array({{{"id", 1}, {"question", "How was your visit?"}, {"answer", "Very good"}},
                                        {{"id", 2}, {"question", "Would you come again?"}, {"answer", "Yes"}}})},
        {"data_source", source}};
    httplib::Params form{{"payload", payload.dump()}, {"data-source", source}};
    return httplib::detail::params_to_query_str(form);
}

// Only posts answered with 201 count towards the rate and the percentiles, which are in
// milliseconds. The zero defaults are what a load that never ran reports, as with PostgreSQL when
// it is not available.
struct Load {
    double perSecond = 0, p50 = 0, p99 = 0;
    long failed = 0;
};

// `clients` keep-alive connections posting surveys, each with a key of its own, for a while.
Load Drive(int port, int clients, const std::string& tag) {
    // Atomic because the client threads raise it while they run; the latencies are merged under
    // the mutex, once per thread.
    std::atomic<long> failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    // One deadline for all clients, fixed before the first thread starts. A post under way at the
    // deadline is still finished and counted.
    const auto start = Clock::now(), until = start + LoadTime();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The client number is captured by value because the loop changes it while the thread
        // starts. The references to the locals stay valid since the threads are joined before the
        // function returns.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(30);
            // The client's own head and body go out at once too, or every post
            // waits for a delayed acknowledgement whatever the server does.
            client.set_tcp_nodelay(true);
            // Kept per thread so that clients do not wait for each other's lock between posts,
            // which would show up in the measured rate.
            std::vector<double> mine;
            const std::string body = SurveyBody("bench");
            for (long n = 0; Clock::now() < until; ++n) {
                // For example "sqlite-3-17" for the eighteenth post of client 3. The number also
                // moves on after a failed post, so no key is used twice in a load; in PlainServer
                // the key is part of a primary key.
                const std::string key = tag + "-" + std::to_string(c) + "-" + std::to_string(n);
                auto t0 = Clock::now();
                auto res = client.Post("/api/feedback", {{"Idempotency-Key", key}}, body, "application/x-www-form-urlencoded");
                // A missing response and any status but 201 both count as failed, and their times
                // stay out of the percentiles.
                if (!res || res->status != 201) {
                    ++failed;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    // Taken after the joins, so the rate is divided by the time really used, including the posts
    // that ran past the deadline.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Load l;
    l.failed = failed;
    l.perSecond = static_cast<double>(latencies.size()) / seconds;
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list. The position is rounded down: with 200 latencies, 0.99 * 199 = 197.01
    // picks index 197 and 0.50 * 199 = 99.5 picks index 99. An empty list gives 0.
    auto at = [&](double q) { return latencies.empty() ? 0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    l.p50 = at(0.50);
    l.p99 = at(0.99);
    return l;
}

// The baseline: cpp-httplib as it comes with TCP_NODELAY, one SQLite file in
// WAL mode with the same durability, the same rows inserted for each post.
class PlainServer {
public:
    explicit PlainServer(const std::string& dir) {
        sqlite3_open((dir + "/plain.db").c_str(), &db_);
        // The tables exist before the server listens, so the first post finds them. With
        // synchronous=FULL SQLite syncs the WAL at each commit, so every stored post pays for
        // reaching the disk.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE feedback_submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, received_at TEXT, "
                     "data_source TEXT, payload TEXT);"
                     "CREATE TABLE feedback_answers (submission_id INTEGER, position INTEGER, question_id INTEGER, "
                     "question TEXT, answer TEXT, PRIMARY KEY (submission_id, position));"
                     "CREATE TABLE request_keys (scope TEXT, request_key TEXT, body TEXT, PRIMARY KEY (scope, request_key));",
                     nullptr, nullptr, nullptr);
        http_.set_tcp_nodelay(true);
        http_.Post("/api/feedback", [this](const httplib::Request& req, httplib::Response& res) {
            // Parsing runs with exceptions off: broken JSON or a missing field yields a discarded
            // value, which is not an object and so ends in the 400 below.
            auto payload = nlohmann::json::parse(req.get_param_value("payload"), nullptr, false);
            if (!payload.is_object()) {
                res.status = 400;
                return;
            }
            // The server's worker threads share one SQLite connection, and a transaction belongs
            // to the connection. The lock must span BEGIN to COMMIT, or the inserts of two posts
            // would mix in one transaction and the row id read below could be another post's.
            std::lock_guard lock(mutex_);
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            Exec("INSERT INTO feedback_submissions (received_at, data_source, payload) VALUES (datetime('now'), ?, ?)",
                 {req.get_param_value("data-source"), req.get_param_value("payload")});
            // Must be read before the answers are inserted, because each of those inserts changes
            // the connection's last row id.
            const std::string id = std::to_string(sqlite3_last_insert_rowid(db_));
            int position = 0;
            for (const auto& a : payload["data"])
                Exec("INSERT INTO feedback_answers VALUES (?, ?, ?, ?, ?)",
                     {id, std::to_string(position++), std::to_string(a.value("id", 0)), a.value("question", ""),
                      a.value("answer", "")});
            const std::string body = R"({"status":201,"message":"feedback stored","id":)" + id + "}";
            Exec("INSERT INTO request_keys VALUES ('feedback', ?, ?)", {req.get_header_value("Idempotency-Key"), body});
            // The commit covers all inserts of the post at once, so it costs one sync instead of
            // one per row. The 201 is set only afterwards.
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            res.status = 201;
            res.set_content(body, "application/json");
        });
        // Binding comes before the thread starts, so the port the system chose is known to port()
        // and connections can queue from then on.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: stopping ends the listen call, the join waits for the thread, and only
    // then is the database closed that the handlers use.
    ~PlainServer() {
        http_.stop();
        thread_.join();
        sqlite3_close(db_);
    }
    int port() const { return port_; }

private:
    // Binds everything as text, with SQLite's parameters numbered from 1. Columns declared INTEGER
    // turn a text such as "2" back into a number by their affinity. SQLITE_TRANSIENT makes SQLite
    // take its own copy of each string.
    void Exec(const char* sql, const std::vector<std::string>& params) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

void BM_FeedbackPosts(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    std::string why;
    const bool pg = Postgres::Available(why);
    for (auto _ : state) {
        // Declared outside the blocks below so that the directories outlive the servers using
        // them. Each block ends its server before the next load starts, so the servers do not
        // compete for the machine.
        TempDir plainDir, sqliteDir;
        Load plain, sqlite, postgres;
        {
            PlainServer server(plainDir.path);
            plain = Drive(server.port(), clients, "plain");
        }
        {
            // All clients connect from the same loopback address, so the limit per address has to
            // lie above the largest load, 500 clients.
            ServerProcess server({"--data", sqliteDir.path, "--connections-per-address", "4096"});
            sqlite = Drive(server.port(), clients, "sqlite");
        }
        if (pg) {
            ServerProcess server({"--database", Postgres::NewDatabaseUrl(), "--connections-per-address", "4096"});
            postgres = Drive(server.port(), clients, "pg");
        }
        // Manual timing needs a value for each iteration. This one measures nothing; the results
        // are in the counters.
        state.SetIterationTime(1);
        state.counters["plain_per_s"] = plain.perSecond;
        state.counters["plain_p50_ms"] = plain.p50;
        state.counters["plain_p99_ms"] = plain.p99;
        state.counters["sqlite_per_s"] = sqlite.perSecond;
        state.counters["sqlite_p50_ms"] = sqlite.p50;
        state.counters["sqlite_p99_ms"] = sqlite.p99;
        // Above 1 the server is faster than the plain one: 500 posts per second against 1000 gives
        // 0.5.
        state.counters["ratio_sqlite_to_plain"] = plain.perSecond > 0 ? sqlite.perSecond / plain.perSecond : 0;
        if (pg) {
            state.counters["pg_per_s"] = postgres.perSecond;
            state.counters["pg_p50_ms"] = postgres.p50;
            state.counters["pg_p99_ms"] = postgres.p99;
            state.counters["ratio_pg_to_plain"] = plain.perSecond > 0 ? postgres.perSecond / plain.perSecond : 0;
        }
        state.counters["plain_failed"] = static_cast<double>(plain.failed);
        state.counters["sqlite_failed"] = static_cast<double>(sqlite.failed);
        state.counters["pg_failed"] = static_cast<double>(postgres.failed);
    }
}
BENCHMARK(BM_FeedbackPosts)->Arg(1)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The peak resident memory Linux reports for a process, in KiB. From "VmHWM:   20480 kB" the
// label's six characters are skipped and atol reads 20480, stopping at the unit. Gives -1 when the
// process or the line is not there.
long PeakKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void BM_Export(benchmark::State& state) {
    const long rows = Rows();
    for (auto _ : state) {
        TempDir dir;
        {
            // Stored through the library, as the server stores a post.
            auto db = qmserver::OpenDatabase(dir.path, "", 1);
            qmserver::Limits limits;
            // Parsed once and stored again for each row, so the set-up does not parse the same
            // form a million times.
            auto s = qmserver::ParseFeedbackForm(SurveyBody("bench"), limits);
            // One transaction for all rows spares a commit per row. The enclosing block ends the
            // use of the database here before the server opens it.
            db->Transaction([&](qmserver::Connection& c) {
                for (long i = 0; i < rows; ++i) qmserver::StoreFeedback(c, s, "2027-01-04T10:00:00Z");
            });
        }
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the server starts.
        std::ofstream(dir.path + "/pw") << kPassword << "\n";
        ServerProcess server({"--data", dir.path, "--staff-password-file", dir.path + "/pw"});
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(600);
        auto login = client.Post("/staff/login", "password=" + std::string(kPassword), "application/x-www-form-urlencoded");
        const std::string setCookie = login ? login->get_header_value("Set-Cookie") : "";
        // Only the part before the first semicolon goes back: "name=value; Path=/" becomes
        // "name=value". Without a semicolon the whole text is used, and after a failed login it is
        // empty.
        httplib::Headers cookie{{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
        // A peak never falls, so it is read before the dashboard and the export to show what
        // start-up and login had already used.
        const long before = PeakKiB(server.pid());

        auto t0 = Clock::now();
        auto page = client.Get("/staff", cookie);
        const double dashboard = std::chrono::duration<double>(Clock::now() - t0).count();

        double firstByte = -1;
        size_t bytes = 0;
        t0 = Clock::now();
        // The receiver only counts the chunks and drops them, so the export is not collected in
        // this process. The -1 marks that nothing has come yet, so only the first chunk sets the
        // time; it stays -1 if no body arrives. Returning true keeps the transfer going.
        auto csv = client.Get("/staff/export/feedback.csv", cookie, [&](const char*, size_t n) {
            if (firstByte < 0) firstByte = std::chrono::duration<double>(Clock::now() - t0).count();
            bytes += n;
            return true;
        });
        const double total = std::chrono::duration<double>(Clock::now() - t0).count();

        // The baseline: the same rows read by SQLite and written as text, in this process.
        t0 = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2((dir.path + "/quillmoor.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT s.id, s.received_at, s.data_source, a.answer FROM feedback_submissions s "
                           "LEFT JOIN feedback_answers a ON a.submission_id = s.id ORDER BY s.id, a.position",
                           -1, &stmt, nullptr);
        size_t plainBytes = 0;
        std::string line;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            line.clear();
            for (int col = 0; col < 4; ++col) {
                const unsigned char* t = sqlite3_column_text(stmt, col);
                // SQLite returns null for a NULL column, as the left join gives for a submission
                // without answers. It becomes an empty field and the comma still follows.
                line += t ? reinterpret_cast<const char*>(t) : "";
                line += ',';
            }
            plainBytes += line.size();
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        const double plainTotal = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(plainBytes);

        // Only the export counts as the benchmark's time; filling the store, the login and the
        // plain read stay out.
        state.SetIterationTime(total);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["status"] = csv ? csv->status : 0;
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
        state.counters["first_byte_s"] = firstByte;
        state.counters["total_s"] = total;
        state.counters["server_peak_MiB_before"] = static_cast<double>(before) / 1024;
        state.counters["server_peak_MiB"] = static_cast<double>(PeakKiB(server.pid())) / 1024;
        state.counters["dashboard_s"] = page && page->status == 200 ? dashboard : -1;
        // The plain read's time over the export's: 1 s against 4 s gives 0.25, and a value near 1
        // means the export costs little more than reading the rows.
        state.counters["ratio_plain_read_to_export"] = total > 0 ? plainTotal / total : 0;
    }
}
BENCHMARK(BM_Export)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Instances(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    std::string why;
    if (!Postgres::Available(why) || Balancer::Program().empty()) {
        state.SkipWithError("needs PostgreSQL and HAProxy");
        return;
    }
    for (auto _ : state) {
        TempDir dir;
        auto run = [&](int instances) {
            // Each run gets a new database, so the second does not start with the first one's
            // rows. All instances of a run share it.
            const std::string url = Postgres::NewDatabaseUrl();
            std::vector<std::unique_ptr<ServerProcess>> servers;
            std::vector<int> ports;
            for (int i = 0; i < instances; ++i) {
                servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{
                    "--database", url, "--trust-proxy", "127.0.0.1", "--connections-per-address", "8192"}));
                ports.push_back(servers.back()->port());
            }
            // Declared after the servers, so it is destroyed before the instances it forwards to.
            Balancer balancer(dir.path, ports);
            return Drive(balancer.port(), clients, "i" + std::to_string(instances));
        };
        // The runs follow one another, so the single instance and the three do not share the
        // machine's time.
        Load one = run(1), three = run(3);
        state.SetIterationTime(1);
        state.counters["one_per_s"] = one.perSecond;
        state.counters["one_p99_ms"] = one.p99;
        state.counters["three_per_s"] = three.perSecond;
        state.counters["three_p99_ms"] = three.p99;
        state.counters["ratio_three_to_one"] = one.perSecond > 0 ? three.perSecond / one.perSecond : 0;
        state.counters["failed"] = static_cast<double>(one.failed + three.failed);
    }
}
BENCHMARK(BM_Instances)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
