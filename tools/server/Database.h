#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qmserver {

// Bytes stored as they came (uploaded files), bound without a copy: they must
// outlive the statement. Text parameters must be UTF-8.
struct Blob {
    std::string_view bytes;
};

// Bytes in an open file, read a piece at a time as they are stored, so a file
// of any size is never held whole.
struct FileBytes {
    int fd;
    std::uint64_t size;
};

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// One result row: each column as its text (blobs as their bytes), or none for NULL.
class Row {
public:
    explicit Row(std::vector<std::optional<std::string>> columns) : columns_(std::move(columns)) {}
    size_t size() const { return columns_.size(); }
    bool IsNull(size_t i) const { return !columns_.at(i).has_value(); }
    const std::string& Text(size_t i) const;
    std::int64_t Int(size_t i) const;
    double Real(size_t i) const;

private:
    std::vector<std::optional<std::string>> columns_;
};

using Rows = std::vector<Row>;

enum class Dialect { SQLite, PostgreSQL };

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
    // A unique or primary key was already taken (a repeat, or a race lost to one).
    bool uniqueViolation = false;
    // The database is down, full or busy for now: the same request may succeed later.
    bool unavailable = false;
};

// One connection, used by one thread at a time. SQL is written once for both
// engines with `?` placeholders; every value goes in as a bound parameter.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Rows Query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Hands over the rows one at a time as they come, so a result of any size
    // is never held whole.
    virtual void Each(std::string_view sql, const std::vector<Value>& params,
                      const std::function<void(const Row&)>& row) = 0;
    void Execute(std::string_view sql, const std::vector<Value>& params = {}) { Query(sql, params); }
    // Inserts one row of `table` with `values` in `columns` and the file's bytes
    // in `fileColumn` (a blob); returns its id. Names are the program's own.
    virtual std::int64_t InsertWithFile(std::string_view table, const std::vector<std::string_view>& columns,
                                        const std::vector<Value>& values, std::string_view fileColumn,
                                        FileBytes file) = 0;
    // Runs a script of statements without parameters (the schema).
    virtual void ExecuteScript(std::string_view sql) = 0;
    virtual Dialect dialect() const = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // Runs `work` in one transaction on a connection of its own: committed when
    // it returns, rolled back when it throws (and the exception passed on).
    virtual void Transaction(const std::function<void(Connection&)>& work) = 0;
    // Runs `work` on one consistent view of the data, for reading only; it
    // does not hold up those who write meanwhile.
    virtual void Read(const std::function<void(Connection&)>& work) = 0;
    virtual Dialect dialect() const = 0;
    // For the start-up line: where the data lives, without any password.
    virtual std::string Describe() const = 0;
};

// `DIR/quillmoor.db`, made with its folder when missing.
std::unique_ptr<Database> OpenSqlite(const std::string& dataDir);
// A postgresql:// (or postgres://) URL, or libpq's key=value form; `poolSize`
// connections at most, opened as requests need them.
std::unique_ptr<Database> OpenPostgres(const std::string& url, size_t poolSize);

// Opens the database that the options name and brings its schema up to date.
std::unique_ptr<Database> OpenDatabase(const std::string& dataDir, const std::string& databaseUrl,
                                       size_t poolSize);

// The URL as it may be shown: user and host kept, any password replaced by "***".
std::string RedactUrl(const std::string& url);

}  // namespace qmserver
