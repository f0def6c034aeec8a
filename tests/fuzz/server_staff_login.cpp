// The staff dashboard's login form: any body, any content type. Only the one
// password opens a session; the brake holds after five wrong tries, even for the
// right password; a refused login hands out no token.
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "tools/server/Database.h"
#include "tools/server/StaffAuth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string kPassword = "tapestry-staff-2026";
    // One iteration: the form and the brake are what is fuzzed, not the hash.
    static const qmserver::PasswordHash hash = qmserver::PasswordHash::Make(kPassword, 1);
    std::string_view text = fuzz::Text(data, size);
    const size_t nl = text.find('\n');
    const std::string_view type = nl == std::string_view::npos ? std::string_view() : text.substr(0, nl);
    const std::string_view body = nl == std::string_view::npos ? text : text.substr(nl + 1);

    const std::string password = qmserver::PasswordOfLoginForm(type, body);
    fuzz::Check(password.size() <= body.size(), "the password comes from the body");
    // Sessions and the brake live in the database: a fresh one now and then, and a
    // client of its own for each input so that one input's tries do not brake the next.
    static std::unique_ptr<qmserver::Database> db;
    static int inputs = 0;
    if (!db || inputs % 2000 == 0) {
        db.reset();
        const std::string folder = fuzz::ScratchDir() + "/staff-db";
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        db = qmserver::OpenDatabase(folder, "", 1);
    }
    const std::string client = "192.0.2." + std::to_string(++inputs), other = client + "-other";
    qmserver::StaffSessions staff(hash, *db);
    auto result = staff.TryLogin(client, password);
    const bool right = password == kPassword;
    fuzz::Check((result.outcome == qmserver::StaffSessions::Login::Accepted) == right, "only the password opens");
    fuzz::Check(right == !result.token.empty(), "a token only for an accepted login");
    if (right) {
        fuzz::Check(staff.IsValid(result.token), "the token is a session");
        staff.Logout(result.token);
        fuzz::Check(!staff.IsValid(result.token), "and ends at logout");
        return 0;
    }
    fuzz::Check(!staff.IsValid(password), "a refused password is no token");
    for (int i = 1; i < qmserver::StaffSessions::kFreeFailures; ++i) staff.TryLogin(client, password);
    auto braked = staff.TryLogin(client, kPassword);
    fuzz::Check(braked.outcome == qmserver::StaffSessions::Login::TooManyTries && braked.token.empty(),
                "after five wrong tries even the password waits");
    fuzz::Check(staff.TryLogin(other, kPassword).outcome == qmserver::StaffSessions::Login::Accepted,
                "another computer is not held up");
    return 0;
}
