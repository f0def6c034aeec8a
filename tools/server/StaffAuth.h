#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/server/Database.h"

namespace qmserver {

// A password kept only as a slow salted hash: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
class PasswordHash {
public:
    static constexpr int kIterations = 210000;

    // Hashes with a fresh random salt.
    static PasswordHash Make(std::string_view password, int iterations = kIterations);
    // Reads the stored form; none (with the reason) when it is not one.
    static std::optional<PasswordHash> Parse(std::string_view text, std::string* error);
    // Compares in constant time, whatever the password's length.
    bool Matches(std::string_view password) const;
    std::string ToString() const;

private:
    int iterations_ = kIterations;
    std::string salt_;  // bytes
    std::string hash_;  // bytes
};

// The staff password file: one line, either a stored hash or the password itself
// (hashed at once; the clear text is not kept). Throws std::runtime_error with
// the reason when it cannot be used.
PasswordHash LoadStaffPassword(const std::string& path, bool* wasClearText = nullptr);

// The password a login form carries ("password=..." url-encoded, at most 4 KiB);
// "" for anything else, which no password matches.
std::string PasswordOfLoginForm(std::string_view contentType, std::string_view body);

// Logged-in staff sessions and the brake on guessing: a client that fails to log
// in five times is refused for a while, twice as long after each further failure.
// Both live in the database, so every server sharing it knows them. A try is
// counted before its password is hashed, so guesses sent at once are braked too.
class StaffSessions {
public:
    using Clock = std::chrono::system_clock;
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kFirstLock{30};
    static constexpr std::chrono::seconds kLongestLock{15 * 60};
    static constexpr std::chrono::hours kSessionLife{8};

    StaffSessions(PasswordHash password, Database& db) : password_(std::move(password)), db_(db) {}

    enum class Login { Accepted, Refused, TooManyTries };
    struct LoginResult {
        Login outcome = Login::Refused;
        std::string token;       // the new session's cookie value, when accepted
        int retryAfterSeconds = 0;  // when too many tries
    };
    LoginResult TryLogin(const std::string& client, std::string_view password);
    bool IsValid(std::string_view token);
    void Logout(std::string_view token);

    // Tests move time on.
    void SetClockForTests(std::function<Clock::time_point()> now) { now_ = std::move(now); }

private:
    std::int64_t Now() const;

    PasswordHash password_;
    Database& db_;
    std::function<Clock::time_point()> now_;
};

// 32 random bytes as hex.
std::string RandomToken();

}  // namespace qmserver
