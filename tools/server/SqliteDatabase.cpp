// SQLite: one file, one connection. Requests take turns on it; WAL lets the
// export command read while the server writes.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "tools/server/Database.h"

namespace qmserver {
namespace {

// Stores and reads data in one SQLite file behind the Database interface. SqliteConnection runs
// statements on a handle it borrows, turning columns into optional texts and failures into
// DatabaseErrors. SqliteDatabase owns the writing handle: callers of Transaction queue their work,
// one of them becomes leader and runs the waiting batch through RunBatch, and the others sleep
// until their entry is done. Reads skip the queue and open a handle of their own. A mutex guards
// the queue and the leader flag but is not held while the batch runs, so new work can line up
// meanwhile.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}

    Rows Query(std::string_view sql, const std::vector<Value>& params) override {
        Rows rows;
        Each(sql, params, [&](const Row& r) { rows.push_back(r); });
        return rows;
    }

    void Each(std::string_view sql, const std::vector<Value>& params, const std::function<void(const Row&)>& each) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            Fail("prepare");
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{stmt};
        // SQLite would take a parameter left unbound as NULL without complaint, so a wrong count
        // is refused here.
        if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size()))
            throw DatabaseError("statement wants " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                " parameters, got " + std::to_string(params.size()));
        for (size_t i = 0; i < params.size(); ++i) {
            int at = static_cast<int>(i + 1);
            // Texts are copied by SQLite (TRANSIENT), blobs are not (STATIC): their bytes must
            // stay in place until the statement is finalized, which happens before this method
            // returns.
            int rc = std::visit(
                [&](const auto& v) -> int {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(stmt, at);
                    else if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(stmt, at, v);
                    else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(stmt, at, v);
                    else if constexpr (std::is_same_v<T, std::string>)
                        return sqlite3_bind_text64(stmt, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    else
                        return sqlite3_bind_blob64(stmt, at, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
                },
                params[i]);
            if (rc != SQLITE_OK) Fail("bind");
        }
        std::vector<std::optional<std::string>> cols;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail("step");
            int n = sqlite3_column_count(stmt);
            cols.clear();
            cols.reserve(n);
            for (int c = 0; c < n; ++c) {
                // Read before the value is fetched, because fetching may convert it and the type
                // is undefined after that.
                int type = sqlite3_column_type(stmt, c);
                if (type == SQLITE_NULL) {
                    cols.emplace_back();
                } else if (type == SQLITE_BLOB) {
                    const void* p = sqlite3_column_blob(stmt, c);
                    int len = sqlite3_column_bytes(stmt, c);
                    cols.emplace_back(std::string(static_cast<const char*>(p), static_cast<size_t>(len)));
                } else {
                    const unsigned char* p = sqlite3_column_text(stmt, c);
                    // Asked after column_text, so it counts the bytes of the converted text: the
                    // whole number 42 gives 2.
                    int len = sqlite3_column_bytes(stmt, c);
                    cols.emplace_back(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len)));
                }
            }
            Row row(std::move(cols));
            each(row);
            cols = {};
        }
    }

    std::int64_t InsertWithFile(std::string_view table, const std::vector<std::string_view>& columns,
                                const std::vector<Value>& values, std::string_view fileColumn,
                                FileBytes file) override {
        // The row is made with zeros in the blob, which SQLite writes without
        // holding them; the bytes then go in through its blob handle.
        std::string sql = "INSERT INTO " + std::string(table) + " (";
        for (std::string_view c : columns) sql += std::string(c) + ", ";
        sql += std::string(fileColumn) + ") VALUES (";
        for (size_t i = 0; i < columns.size(); ++i) sql += "?, ";
        sql += "zeroblob(?)) RETURNING id";
        std::vector<Value> params = values;
        // A blob handle can overwrite bytes but not change the length, so the row must be made
        // with the exact size. This value fills the last mark, the one in zeroblob.
        params.emplace_back(static_cast<std::int64_t>(file.size));
        const std::int64_t id = Query(sql, params).at(0).Int(0);
        sqlite3_blob* blob = nullptr;
        // Finds the row by rowid, so the table's id must be its INTEGER PRIMARY KEY. The 1 opens
        // the blob for writing.
        if (sqlite3_blob_open(db_, "main", std::string(table).c_str(), std::string(fileColumn).c_str(), id, 1, &blob) !=
            SQLITE_OK)
            Fail("blob");
        struct Close {
            sqlite3_blob* b;
            ~Close() { sqlite3_blob_close(b); }
        } close{blob};
        std::vector<char> buf(256 * 1024);
        for (std::uint64_t at = 0; at < file.size;) {
            ssize_t n = ::pread(file.fd, buf.data(), std::min<std::uint64_t>(buf.size(), file.size - at),
                                static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            // The row already exists, with zeros where bytes are lacking; the throw is what makes
            // RunBatch roll it back.
            if (n <= 0) throw DatabaseError("the file to store ended before its size");
            if (sqlite3_blob_write(blob, buf.data(), static_cast<int>(n), static_cast<int>(at)) != SQLITE_OK) Fail("blob");
            at += static_cast<std::uint64_t>(n);
        }
        return id;
    }

    void ExecuteScript(std::string_view sql) override {
        std::string text(sql);
        char* error = nullptr;
        // Runs the statements in turn and stops at the first failure. The message is SQLite's
        // memory, so it is copied before being freed.
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            DatabaseError e("SQLite: " + message);
            int code = sqlite3_errcode(db_);
            e.unavailable = code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_FULL ||
                            code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY;
            throw e;
        }
    }

    Dialect dialect() const override { return Dialect::SQLite; }

private:
    [[noreturn]] void Fail(const char* what) {
        DatabaseError e(std::string("SQLite ") + what + ": " + sqlite3_errmsg(db_));
        // The extended code tells a duplicate from other broken constraints: both 2067 (UNIQUE)
        // and 1299 (NOT NULL) have the primary code 19.
        e.uniqueViolation = sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ||
                            sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY;
        switch (sqlite3_errcode(db_)) {
            case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_FULL: case SQLITE_IOERR:
            case SQLITE_CANTOPEN: case SQLITE_READONLY: case SQLITE_NOMEM: e.unavailable = true; break;
            default: break;
        }
        throw e;
    }
    sqlite3* db_;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // A failed open usually still yields a handle, which must be closed, but only after
            // its message is read.
            sqlite3_close(db_);
            throw DatabaseError("cannot open " + path_ + ": " + message);
        }
        sqlite3_busy_timeout(db_, 10000);
        SqliteConnection c(db_);
        // Every stored submission survives a power cut once it is answered.
        c.ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    // Group commit: requests that come while one transaction commits wait and
    // then go together, each in a savepoint of its own, under one COMMIT. One
    // wait for the disk serves them all, and none is answered before it.
    void Transaction(const std::function<void(Connection&)>& work) override {
        // Lives on this thread's stack while the queue holds its address, so the method may not
        // return before done is set.
        Pending me{&work, nullptr, false};
        std::unique_lock lock(queueMutex_);
        queue_.push_back(&me);
        while (!me.done) {
            if (leading_) {
                finished_.wait(lock);
                continue;
            }
            // The first caller to find no leader takes the whole queue, its own entry included. If
            // A runs alone while B and C arrive, they wait; then one of them leads both under one
            // COMMIT, and the other wakes to find itself done.
            leading_ = true;
            std::vector<Pending*> batch;
            batch.swap(queue_);
            lock.unlock();
            // Runs the work of other callers on this thread, so work must not rely on its own
            // thread. Nor may it call Transaction, which would wait for this very batch.
            RunBatch(batch);
            lock.lock();
            for (Pending* p : batch) p->done = true;
            leading_ = false;
            // Wakes all, since both finished members of the batch and a possible next leader wait
            // here.
            finished_.notify_all();
        }
        if (me.error) std::rethrow_exception(me.error);
    }

    // Runs on the caller's thread and sees committed data only. BEGIN takes no snapshot yet: the
    // first query in work does, and later ones see the same state.
    void Read(const std::function<void(Connection&)>& work) override {
        // A connection of its own: WAL gives it a snapshot while others write.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            DatabaseError e("cannot open " + path_ + ": " + message);
            e.unavailable = true;
            throw e;
        }
        struct Close {
            sqlite3* d;
            ~Close() { sqlite3_close(d); }
        } close{db};
        sqlite3_busy_timeout(db, 10000);
        SqliteConnection c(db);
        c.ExecuteScript("BEGIN");
        try {
            work(c);
            c.ExecuteScript("COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    Dialect dialect() const override { return Dialect::SQLite; }
    std::string Describe() const override { return "SQLite " + path_; }

private:
    // One caller's place in the queue. A null error once done is set means its work was committed.
    struct Pending {
        const std::function<void(Connection&)>* work;
        std::exception_ptr error;
        bool done;
    };

    // Runs without queueMutex_; leading_ keeps other threads off db_. If B throws in a batch of A,
    // B and C, B's savepoint is undone and B gets the error, while A and C still commit. Failures
    // go into the entries: one that escaped would leave leading_ set and the waiters asleep.
    void RunBatch(const std::vector<Pending*>& batch) {
        SqliteConnection c(db_);
        auto failAll = [&](std::exception_ptr e) {
            for (Pending* p : batch) p->error = e;
        };
        // IMMEDIATE takes the write lock up front, so a reader in another process
        // never turns this into a failed upgrade half way.
        try {
            c.ExecuteScript("BEGIN IMMEDIATE");
        } catch (...) {
            return failAll(std::current_exception());
        }
        for (Pending* p : batch) {
            try {
                c.ExecuteScript("SAVEPOINT one");
                (*p->work)(c);
                c.ExecuteScript("RELEASE one");
            } catch (...) {
                p->error = std::current_exception();
                if (sqlite3_get_autocommit(db_)) {
                    // SQLite gave up the whole transaction (a full disk, an I/O
                    // error): nothing of the batch is stored.
                    return failAll(p->error);
                }
                // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE must
                // follow before the next entry.
                sqlite3_exec(db_, "ROLLBACK TO one; RELEASE one", nullptr, nullptr, nullptr);
            }
        }
        try {
            c.ExecuteScript("COMMIT");
        } catch (...) {
            // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN
            // IMMEDIATE would then fail. The whole batch gets the error, as none of it was stored.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            failAll(std::current_exception());
        }
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    // Guards queue_, leading_ and the done flags, so a waiter cannot miss the change between its
    // check and its wait.
    std::mutex queueMutex_;
    std::condition_variable finished_;
    std::vector<Pending*> queue_;
    bool leading_ = false;
};

}  // namespace

// A folder that already exists is no error; the database file in it is created on first open.
std::unique_ptr<Database> OpenSqlite(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw DatabaseError("cannot make the data folder " + dataDir + ": " + ec.message());
    return std::make_unique<SqliteDatabase>((std::filesystem::path(dataDir) / "quillmoor.db").string());
}

}  // namespace qmserver
