// PostgreSQL through libpq: a small pool of connections, one per request in flight.
#include <libpq-fe.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "tools/server/Database.h"

namespace qmserver {
namespace {

// Runs SQL on a PostgreSQL server behind the Database interface. A transaction borrows a
// connection from a bounded pool, wraps it in a PgConnection for the caller's work, ends in COMMIT
// or ROLLBACK and gives the connection back. Statements have their question marks numbered and
// their values bound, and results become Rows of optional texts; Check turns a failed result into
// a DatabaseError with its flags set. One mutex guards the pool and is let go during connects, so
// a slow one does not hold up the others.
constexpr Oid kByteaOid = 17;

// `?` -> `$1`, `$2`... (the SQL of this program has no `?` inside literals).
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        // Counted from 1 in reading order, so the n-th value binds to the n-th mark: "a = ? AND b
        // = ?" becomes "a = $1 AND b = $2".
        if (c == '?') out += "$" + std::to_string(++n);
        else out += c;
    }
    return out;
}

// Owns one result and clears it when the scope ends, also on a throw. A copy would clear it twice.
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

    // The parameters as libpq takes them; the texts live as long as this.
    struct Bound {
        std::vector<std::string> texts;
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
    };
    static void Bind(const std::vector<Value>& params, Bound& b) {
        // Sized before any pointer is taken: growing it later could move the strings and leave the
        // pointers in values dangling.
        b.texts.resize(params.size());
        b.values.assign(params.size(), nullptr);
        b.lengths.assign(params.size(), 0);
        b.formats.assign(params.size(), 0);
        auto& texts = b.texts;
        auto& values = b.values;
        auto& lengths = b.lengths;
        auto& formats = b.formats;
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
                        // 17 significant digits bring the same double back from text: 0.1 goes out
                        // as 0.10000000000000001.
                        std::snprintf(buf, sizeof buf, "%.17g", v);
                        texts[i] = buf;
                        values[i] = texts[i].c_str();
                    } else if constexpr (std::is_same_v<T, std::string>) {
                        // Points into the caller's Value without a copy, so params must outlive
                        // the libpq call.
                        values[i] = v.c_str();
                    } else {
                        values[i] = v.bytes.data();
                        lengths[i] = static_cast<int>(v.bytes.size());
                        formats[i] = 1;  // binary: the bytes as they are
                    }
                },
                params[i]);
        }
    }

    static Row RowOf(PGresult* res, int r) {
        int ncols = PQnfields(res);
        {
            std::vector<std::optional<std::string>> cols;
            cols.reserve(ncols);
            for (int c = 0; c < ncols; ++c) {
                if (PQgetisnull(res, r, c)) {
                    cols.emplace_back();
                } else if (PQftype(res, c) == kByteaOid) {
                    size_t len = 0;
                    // Results come in text format, where bytea is escaped: the bytes 4f 00 arrive
                    // as \x4f00 in hex form and become two bytes again here. The buffer is
                    // libpq's, hence PQfreemem.
                    unsigned char* bytes =
                        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res, r, c)), &len);
                    if (!bytes) throw DatabaseError("PostgreSQL: out of memory");
                    cols.emplace_back(std::string(reinterpret_cast<char*>(bytes), len));
                    PQfreemem(bytes);
                } else {
                    cols.emplace_back(std::string(PQgetvalue(res, r, c),
                                                  static_cast<size_t>(PQgetlength(res, r, c))));
                }
            }
            return Row(std::move(cols));
        }
    }

    Rows Query(std::string_view sql, const std::vector<Value>& params) override {
        std::string text = NumberPlaceholders(sql);
        Bound b;
        Bind(params, b);
        PgResult res(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, b.values.data(),
                                  b.lengths.data(), b.formats.data(), 0));
        Check(res.get());
        Rows rows;
        int nrows = PQntuples(res.get());
        rows.reserve(nrows);
        for (int r = 0; r < nrows; ++r) rows.push_back(RowOf(res.get(), r));
        return rows;
    }

    // Hands over rows as they arrive instead of gathering them as Query does. The statement is
    // still open during the callback, so each must not use this connection.
    void Each(std::string_view sql, const std::vector<Value>& params, const std::function<void(const Row&)>& each) override {
        std::string text = NumberPlaceholders(sql);
        Bound b;
        Bind(params, b);
        if (!PQsendQueryParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, b.values.data(),
                               b.lengths.data(), b.formats.data(), 0)) {
            DatabaseError e(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
            e.unavailable = PQstatus(conn_) != CONNECTION_OK;
            throw e;
        }
        // Must follow the send and precede the first PQgetResult, or libpq gathers the whole
        // result first.
        PQsetSingleRowMode(conn_);
        // Every result is read to the end, even after a failure, so the
        // connection is ready for the next statement.
        std::exception_ptr failed;
        while (PGresult* r = PQgetResult(conn_)) {
            PgResult res(r);
            ExecStatusType status = PQresultStatus(r);
            if (failed) continue;
            try {
                // A row comes as a result of its own, and an empty PGRES_TUPLES_OK closes the set:
                // three rows make four results.
                if (status == PGRES_SINGLE_TUPLE) each(RowOf(r, 0));
                else if (status != PGRES_TUPLES_OK) Check(r);
            } catch (...) {
                failed = std::current_exception();
                // Asks the server to stop, which shortens the draining. The error this causes is
                // skipped by the continue above, so the first failure is rethrown.
                if (PGcancel* cancel = PQgetCancel(conn_)) {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }
            }
        }
        if (failed) std::rethrow_exception(failed);
    }



    // Table and column names enter the SQL as they stand, since COPY takes no parameters. The file
    // column comes last, so the end of the line can be streamed.
    std::int64_t InsertWithFile(std::string_view table, const std::vector<std::string_view>& columns,
                                const std::vector<Value>& values, std::string_view fileColumn,
                                FileBytes file) override {
        // COPY takes the row a piece at a time: the bytes go out hex-encoded in
        // chunks instead of as one parameter held whole.
        std::string sql = "COPY " + std::string(table) + " (";
        for (std::string_view c : columns) sql += std::string(c) + ", ";
        sql += std::string(fileColumn) + ") FROM STDIN";
        PgResult started(PQexec(conn_, sql.c_str()));
        if (PQresultStatus(started.get()) != PGRES_COPY_IN) Check(started.get());
        std::string line;
        for (const Value& v : values) {
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) line += "\\N";
                    else if constexpr (std::is_same_v<T, std::int64_t>) line += std::to_string(x);
                    else if constexpr (std::is_same_v<T, std::string>) CopyText(x, line);
                    else throw DatabaseError("only texts, whole numbers and NULL go beside a file");
                },
                v);
            line += '\t';
        }
        // COPY reads the two backslashes as one, which leaves \x, the prefix of bytea's hex form.
        // With the values 7 and NULL and a file of bytes 4f 00, the line is 7, tab, \N, tab,
        // \\x4f00.
        line += "\\\\x";
        bool sent = true;
        std::vector<unsigned char> buf(128 * 1024);
        static const char* hex = "0123456789abcdef";
        for (std::uint64_t at = 0; at < file.size && sent;) {
            ssize_t n = ::pread(file.fd, buf.data(), std::min<std::uint64_t>(buf.size(), file.size - at),
                                static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                PQputCopyEnd(conn_, "the file ended before its size");
                PgResult(PQgetResult(conn_));
                throw DatabaseError("the file to store ended before its size");
            }
            for (ssize_t i = 0; i < n; ++i) {
                // High half first: 4f gives 4, then f. The bytes are unsigned, so ff shifts to 15,
                // not to a negative index.
                line += hex[buf[i] >> 4];
                line += hex[buf[i] & 15];
            }
            at += static_cast<std::uint64_t>(n);
            // The first piece carries the other columns too. A full 128 KiB read adds 256 KiB of
            // hex, and clearing line stops it from growing further.
            sent = PQputCopyData(conn_, line.data(), static_cast<int>(line.size())) == 1;
            line.clear();
        }
        line += '\n';
        // For an empty file the loop sent nothing, and this one piece is the whole row, ending in
        // an empty bytea.
        sent = sent && PQputCopyData(conn_, line.data(), static_cast<int>(line.size())) == 1 &&
               PQputCopyEnd(conn_, nullptr) == 1;
        PgResult done(PQgetResult(conn_));
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        if (!sent && PQresultStatus(done.get()) == PGRES_COMMAND_OK) {
            DatabaseError e(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
            e.unavailable = true;
            throw e;
        }
        Check(done.get());
        // COPY returns no id, so it is read from the sequence behind the id column. currval is
        // kept per session, so inserts on other connections do not change it.
        return Query("SELECT currval(pg_get_serial_sequence('" + std::string(table) + "', 'id'))", {}).at(0).Int(0);
    }

    void ExecuteScript(std::string_view sql) override {
        std::string text(sql);
        PgResult res(PQexec(conn_, text.c_str()));
        Check(res.get());
    }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

private:
    // A text as COPY's text format reads it.
    static void CopyText(const std::string& text, std::string& out) {
        // In COPY's text format a tab ends a column and a newline ends a row, so a raw one inside
        // a text would split the record.
        for (char c : text) {
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default: out += c;
            }
        }
    }

    void Check(PGresult* res) {
        ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        std::string message = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        DatabaseError e("PostgreSQL: " + message);
        // 23505 is a unique violation. 53100, a full disk, matches the prefix 53 below and sets
        // unavailable; 42P01, a missing table, sets neither flag while the connection is up.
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
    // A pool size of 0 becomes 1; with 0, Acquire would wait forever.
    PostgresDatabase(std::string url, size_t poolSize) : url_(std::move(url)), poolSize_(poolSize ? poolSize : 1) {
        // Fail at start, not at the first visitor, when the database is unreachable.
        Release(Acquire());
    }
    ~PostgresDatabase() override {
        for (PGconn* c : idle_) PQfinish(c);
    }

    // Runs work on the caller's thread, on one connection. A Transaction started inside work needs
    // a second connection; with a pool of one it would wait for the slot its own caller holds.
    void Transaction(const std::function<void(Connection&)>& work) override {
        PGconn* conn = Acquire();
        // Made before BEGIN, so the connection also goes back when BEGIN fails, and after any
        // ROLLBACK has run.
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

    void Read(const std::function<void(Connection&)>& work) override {
        Transaction([&](Connection& c) {
            // PostgreSQL takes the isolation level only before the transaction's first query, so
            // this precedes work. The queries in work then share one snapshot, and writes to
            // ordinary tables fail.
            c.Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
            work(c);
        });
    }

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    std::string Describe() const override { return "PostgreSQL " + RedactUrl(url_); }

private:
    // Takes an idle connection, else opens one while open_ is below poolSize_, else waits. The
    // caller owes a Release for what it gets; after a throw it owes nothing, as the slot is
    // already freed.
    PGconn* Acquire() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
        PGconn* conn = nullptr;
        if (!idle_.empty()) {
            conn = idle_.back();
            idle_.pop_back();
            lock.unlock();
            // Release takes connections back unchecked, so a dead one is found here and gets one
            // reconnect. PQstatus tells what libpq has noticed; it does not ask the server.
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
        // Claimed before unlocking: with a pool of 2 and one connection lent, a caller arriving
        // during this connect finds open_ at 2 and waits, instead of opening a third.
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
    // Connections idle, lent or being opened, at most poolSize_; guarded by mutex_, as is idle_.
    size_t open_ = 0;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, size_t poolSize) {
    return std::make_unique<PostgresDatabase>(url, poolSize);
}

}  // namespace qmserver
