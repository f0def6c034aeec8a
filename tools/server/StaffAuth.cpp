/*
 * Checks the single staff password and keeps staff logged in between requests. LoadStaffPassword
 * turns the password file into a PasswordHash, which StaffSessions holds and compares guesses
 * against. TryLogin counts the try in the database first, then runs the slow hash, and on success
 * clears the count and stores a session under the hash of its token. IsValid and Logout find that
 * session again by hashing the token they are given.
 */
#include "tools/server/StaffAuth.h"

#include "platform/core/Files.h"
#include "tools/server/Text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/server/Text.h"

namespace qmserver {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";

// Reading the bytes as unsigned char keeps values from 0x80 up from becoming negative indexes.
// Byte 0xAF splits into 10 and 15 and comes out as "af".
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses Hex and also takes capitals. One bad character or an odd length refuses the whole text,
// so no half-decoded value gets out. Empty input decodes to an empty string, not to nullopt, so
// Parse must check sizes as well.
std::optional<std::string> Unhex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string RandomBytes(size_t n) {
    std::string out(n, '\0');
    // Salts and session tokens both come from here, so a failure must throw: the buffer still
    // holds the zeros it was filled with.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes from the system");
    return out;
}

// The same password, salt, iterations and length give the same bytes, which lets Matches recompute
// a hash instead of decrypting one.
std::string Derive(std::string_view password, const std::string& salt, int iterations, size_t length) {
    std::string out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("the password could not be hashed");
    return out;
}

}  // namespace

std::string RandomToken() { return Hex(RandomBytes(32)); }

PasswordHash PasswordHash::Make(std::string_view password, int iterations) {
    PasswordHash h;
    h.iterations_ = iterations;
    // These sizes pass the minimums in Parse, so ToString's text can be read back, provided
    // iterations is at least 10000.
    h.salt_ = RandomBytes(16);
    h.hash_ = Derive(password, h.salt_, iterations, 32);
    return h;
}

std::optional<PasswordHash> PasswordHash::Parse(std::string_view text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<PasswordHash> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Running i up to text.size() itself closes the last part, which has no '$' after it. Empty
    // parts are kept, so a doubled '$' changes the count and fails the check below.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '$') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (parts.size() != 4 || parts[0] != kScheme) return fail("not a pbkdf2-sha256 hash");
    int iterations = 0;
    for (char c : parts[1]) {
        // Testing before the multiplication prevents overflow: the largest value let through is
        // 100000000, which grows to at most 1000000009 and still fits an int.
        if (c < '0' || c > '9' || iterations > 100000000) return fail("a bad iteration count");
        iterations = iterations * 10 + (c - '0');
    }
    // An empty count leaves iterations at 0 and is refused here too.
    if (iterations < 10000) return fail("too few iterations (at least 10000)");
    auto salt = Unhex(parts[2]);
    auto hash = Unhex(parts[3]);
    if (!salt || salt->size() < 8) return fail("a bad salt");
    if (!hash || hash->size() < 16) return fail("a bad hash");
    PasswordHash h;
    h.iterations_ = iterations;
    h.salt_ = *salt;
    h.hash_ = *hash;
    return h;
}

bool PasswordHash::Matches(std::string_view password) const {
    // Deriving exactly hash_.size() bytes keeps both buffers equally long for the comparison, also
    // for a parsed hash that is not 32 bytes.
    const std::string candidate = Derive(password, salt_, iterations_, hash_.size());
    return CRYPTO_memcmp(candidate.data(), hash_.data(), hash_.size()) == 0;
}

std::string PasswordHash::ToString() const {
    return std::string(kScheme) + "$" + std::to_string(iterations_) + "$" + Hex(salt_) + "$" + Hex(hash_);
}

PasswordHash LoadStaffPassword(const std::string& path, bool* wasClearText) {
    // A FIFO or a device named by mistake is refused, not waited on; a password file is one short line.
    std::string why;
    auto text = platform::Files::ReadAllText(path, &why, 64 * 1024);
    if (!text) throw std::runtime_error("cannot read the staff password file " + path + ": " + why);
    // Only the first line counts; without a newline, find gives npos and substr takes the whole
    // text.
    std::string line = text->substr(0, text->find('\n'));
    std::fill(text->begin(), text->end(), '\0');
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) throw std::runtime_error("the staff password file " + path + " is empty");
    if (wasClearText) *wasClearText = false;
    // The prefix alone decides how the line is read. A clear password that starts with it is
    // parsed as a hash, and throws if it is malformed.
    if (line.rfind(std::string(kScheme) + "$", 0) == 0) {
        std::string error;
        auto h = PasswordHash::Parse(line, &error);
        if (!h) throw std::runtime_error("the staff password file " + path + " holds " + error);
        return *h;
    }
    if (line.size() < 8) throw std::runtime_error("the staff password in " + path + " is shorter than 8 characters");
    if (wasClearText) *wasClearText = true;
    PasswordHash h = PasswordHash::Make(line);
    std::fill(line.begin(), line.end(), '\0');
    return h;
}

std::int64_t StaffSessions::Now() const {
    auto t = now_ ? now_() : Clock::now();
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

namespace {
// Only a token's hash is stored: a copy of the database opens no session.
std::string TokenKey(std::string_view token) { return Sha256Hex(token); }
}  // namespace

std::string PasswordOfLoginForm(std::string_view contentType, std::string_view body) {
    std::string password;
    // Unsuitable forms yield an empty password rather than an error, so the login route passes
    // them to TryLogin, where they count as a try.
    if (MediaType(contentType) != "application/x-www-form-urlencoded" || body.size() > 4096) return password;
    try {
        for (const auto& [k, v] : DecodeForm(body))
            if (k == "password") password = v;
    } catch (const Rejection&) {
        password.clear();
    }
    return password;
}

StaffSessions::LoginResult StaffSessions::TryLogin(const std::string& client, std::string_view password) {
    const std::int64_t now = Now();
    int wait = 0;
    db_.Transaction([&](Connection& c) {
        // Makes sure the client has a row, so that the SELECT has something to lock and at(0)
        // finds it.
        c.Execute("INSERT INTO staff_failures (client, failures, locked_until) VALUES (?, 0, 0) "
                  "ON CONFLICT (client) DO NOTHING",
                  {client});
        // On PostgreSQL, FOR UPDATE holds the row until the transaction ends, so simultaneous
        // tries from one client queue up and none overwrites another's count.
        const char* read = c.dialect() == Dialect::PostgreSQL
                               ? "SELECT failures, locked_until FROM staff_failures WHERE client = ? FOR UPDATE"
                               : "SELECT failures, locked_until FROM staff_failures WHERE client = ?";
        Row r = c.Query(read, {client}).at(0);
        std::int64_t failures = r.Int(0), lockedUntil = r.Int(1);
        if (lockedUntil > now) {
            // Always above zero here, so wait also tells the code after the transaction that the
            // client is locked out. Tries made during a lock are not counted and do not lengthen
            // it.
            wait = static_cast<int>(lockedUntil - now);
            return;
        }
        ++failures;
        if (failures >= kFreeFailures) {
            // The fifth failure locks for 30 s, the sixth for 60 s and the ninth for 480 s; the
            // tenth would give 960 s and is cut to 900 s. Capping the shift at 5 keeps it in range
            // however high the count climbs.
            auto lock = kFirstLock * (1 << std::min<std::int64_t>(failures - kFreeFailures, 5));
            lockedUntil = now + std::min<std::chrono::seconds>(lock, kLongestLock).count();
        }
        c.Execute("UPDATE staff_failures SET failures = ?, locked_until = ? WHERE client = ?",
                  {failures, lockedUntil, client});
    });
    if (wait > 0) return {Login::TooManyTries, "", wait};
    // The slow hash runs outside any transaction so one guess never stalls other requests.
    if (!password_.Matches(password)) return {Login::Refused, "", 0};
    std::string token = RandomToken();
    db_.Transaction([&](Connection& c) {
        // Also removes the failure that this successful try counted in advance, along with any
        // lock it set.
        c.Execute("DELETE FROM staff_failures WHERE client = ?", {client});
        // Expired sessions go when a new one comes.
        c.Execute("DELETE FROM staff_sessions WHERE expires_at <= ?", {now});
        c.Execute("INSERT INTO staff_sessions (token_hash, expires_at) VALUES (?, ?)",
                  {TokenKey(token), now + std::chrono::duration_cast<std::chrono::seconds>(kSessionLife).count()});
    });
    return {Login::Accepted, token, 0};
}

bool StaffSessions::IsValid(std::string_view token) {
    // RandomToken gives 32 bytes as 64 hex digits, so a missing or cut cookie is turned away
    // without a query.
    if (token.size() != 64) return false;
    bool valid = false;
    db_.Transaction([&](Connection& c) {
        // A session ends in the very second of expires_at, which matches the <= of the clean-up in
        // TryLogin.
        valid = !c.Query("SELECT 1 FROM staff_sessions WHERE token_hash = ? AND expires_at > ?",
                         {TokenKey(token), Now()})
                     .empty();
    });
    return valid;
}

void StaffSessions::Logout(std::string_view token) {
    db_.Transaction([&](Connection& c) { c.Execute("DELETE FROM staff_sessions WHERE token_hash = ?", {TokenKey(token)}); });
}

}  // namespace qmserver
