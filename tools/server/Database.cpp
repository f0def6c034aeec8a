#include "tools/server/Database.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tools/server/Schema.h"

namespace qmserver {

const std::string& Row::Text(size_t i) const {
    static const std::string empty;
    const auto& c = columns_.at(i);
    return c ? *c : empty;
}

std::int64_t Row::Int(size_t i) const {
    const std::string& t = Text(i);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) throw DatabaseError("not an integer: '" + t + "'");
    return v;
}

double Row::Real(size_t i) const {
    const std::string& t = Text(i);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size()) throw DatabaseError("not a number: '" + t + "'");
    return v;
}

std::string RedactUrl(const std::string& url) {
    // scheme://user:password@host -> scheme://user:***@host
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        // key=value form: hide password=...
        std::string out = url;
        size_t at = out.find("password=");
        if (at != std::string::npos) {
            size_t end = out.find(' ', at);
            out.replace(at + 9, (end == std::string::npos ? out.size() : end) - (at + 9), "***");
        }
        return out;
    }
    size_t authorityStart = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    size_t atSign = url.rfind('@', authorityEnd);
    std::string out = url;
    if (atSign != std::string::npos && atSign >= authorityStart) {
        size_t colon = url.find(':', authorityStart);
        if (colon != std::string::npos && colon < atSign)
            out.replace(colon + 1, atSign - colon - 1, "***");
    }
    size_t pw = out.find("password=", authorityEnd);
    if (pw != std::string::npos) {
        size_t end = out.find('&', pw);
        out.replace(pw + 9, (end == std::string::npos ? out.size() : end) - (pw + 9), "***");
    }
    return out;
}

std::unique_ptr<Database> OpenDatabase(const std::string& dataDir, const std::string& databaseUrl,
                                       size_t poolSize) {
    std::unique_ptr<Database> db =
        databaseUrl.empty() ? OpenSqlite(dataDir) : OpenPostgres(databaseUrl, poolSize);
    MigrateSchema(*db);
    return db;
}

}  // namespace qmserver
