// PostgreSQL through libpq: a small pool of connections, one per request in flight.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "tools/server/Database.h"

namespace qmserver {
namespace {

constexpr Oid kByteaOid = 17;

// `?` -> `$1`, `$2`... (the SQL of this program has no `?` inside literals).
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?') out += "$" + std::to_string(++n);
        else out += c;
    }
    return out;
}

class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return r_; }

private:
    PGresult* r_;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}

    Rows Query(std::string_view sql, const std::vector<Value>& params) override {
        std::string text = NumberPlaceholders(sql);
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        std::vector<int> lengths(params.size(), 0);
        std::vector<int> formats(params.size(), 0);
        for (size_t i = 0; i < params.size(); ++i) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) {
                        values[i] = nullptr;
                    } else if constexpr (std::is_same_v<T, std::int64_t>) {
                        texts[i] = std::to_string(v);
                        values[i] = texts[i].c_str();
                    } else if constexpr (std::is_same_v<T, double>) {
                        char buf[64];
                        std::snprintf(buf, sizeof buf, "%.17g", v);
                        texts[i] = buf;
                        values[i] = texts[i].c_str();
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        values[i] = v.c_str();
                    } else {
                        values[i] = v.bytes.data();
                        lengths[i] = static_cast<int>(v.bytes.size());
                        formats[i] = 1;  // binary: the bytes as they are
                    }
                },
                params[i]);
        }
        PgResult res(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                  lengths.data(), formats.data(), 0));
        Check(res.get());
        Rows rows;
        int nrows = PQntuples(res.get());
        int ncols = PQnfields(res.get());
        rows.reserve(nrows);
        for (int r = 0; r < nrows; ++r) {
            std::vector<std::optional<std::string>> cols;
            cols.reserve(ncols);
            for (int c = 0; c < ncols; ++c) {
                if (PQgetisnull(res.get(), r, c)) {
                    cols.emplace_back();
                } else if (PQftype(res.get(), c) == kByteaOid) {
                    size_t len = 0;
                    unsigned char* bytes =
                        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res.get(), r, c)), &len);
                    if (!bytes) throw DatabaseError("PostgreSQL: out of memory");
                    cols.emplace_back(std::string(reinterpret_cast<char*>(bytes), len));
                    PQfreemem(bytes);
                } else {
                    cols.emplace_back(std::string(PQgetvalue(res.get(), r, c),
                                                  static_cast<size_t>(PQgetlength(res.get(), r, c))));
                }
            }
            rows.emplace_back(std::move(cols));
        }
        return rows;
    }

    void ExecuteScript(std::string_view sql) override {
        std::string text(sql);
        PgResult res(PQexec(conn_, text.c_str()));
        Check(res.get());
    }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

private:
    void Check(PGresult* res) {
        ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        std::string message = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        DatabaseError e("PostgreSQL: " + message);
        e.uniqueViolation = state && std::strcmp(state, "23505") == 0;
        // Lost connections, a server shutting down or out of room, lost races.
        e.unavailable = PQstatus(conn_) != CONNECTION_OK ||
                        (state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "53", 2) == 0 ||
                                   std::strncmp(state, "57P", 3) == 0 || std::strcmp(state, "40001") == 0 ||
                                   std::strcmp(state, "40P01") == 0));
        throw e;
    }
    PGconn* conn_;
};

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(std::string url, size_t poolSize) : url_(std::move(url)), poolSize_(poolSize ? poolSize : 1) {
        // Fail at start, not at the first visitor, when the database is unreachable.
        Release(Acquire());
    }
    ~PostgresDatabase() override {
        for (PGconn* c : idle_) PQfinish(c);
    }

    void Transaction(const std::function<void(Connection&)>& work) override {
        PGconn* conn = Acquire();
        struct Return {
            PostgresDatabase* self;
            PGconn* conn;
            ~Return() { self->Release(conn); }
        } giveBack{this, conn};
        PgConnection c(conn);
        c.ExecuteScript("BEGIN");
        try {
            work(c);
            c.ExecuteScript("COMMIT");
        } catch (...) {
            PgResult(PQexec(conn, "ROLLBACK"));
            throw;
        }
    }

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    std::string Describe() const override { return "PostgreSQL " + RedactUrl(url_); }

private:
    PGconn* Acquire() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
        PGconn* conn = nullptr;
        if (!idle_.empty()) {
            conn = idle_.back();
            idle_.pop_back();
            lock.unlock();
            if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
            if (PQstatus(conn) != CONNECTION_OK) {
                std::string message = PQerrorMessage(conn);
                PQfinish(conn);
                lock.lock();
                --open_;
                available_.notify_one();
                DatabaseError e("PostgreSQL connection lost: " + message);
                e.unavailable = true;
                throw e;
            }
            return conn;
        }
        ++open_;
        lock.unlock();
        conn = PQconnectdb(url_.c_str());
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            std::string message = conn ? PQerrorMessage(conn) : "out of memory";
            while (!message.empty() && message.back() == '\n') message.pop_back();
            PQfinish(conn);
            lock.lock();
            --open_;
            available_.notify_one();
            DatabaseError e("cannot connect to " + RedactUrl(url_) + ": " + message);
            e.unavailable = true;
            throw e;
        }
        PgResult(PQexec(conn, "SET client_encoding TO 'UTF8'"));
        return conn;
    }

    void Release(PGconn* conn) {
        std::lock_guard lock(mutex_);
        idle_.push_back(conn);
        available_.notify_one();
    }

    std::string url_;
    size_t poolSize_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, size_t poolSize) {
    return std::make_unique<PostgresDatabase>(url, poolSize);
}

}  // namespace qmserver
