// The staff password file as the server reads it at start: a hashed line, a clear
// password, or anything else. It is read through the file reader; a stored hash
// reads back to itself; anything refused is refused with the file's name.
#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "tools/server/StaffAuth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string path = fuzz::ScratchDir() + "/staff-password";
    fuzz::Check(platform::Files::WriteAllBytes(path, data, size), "the input is written");
    std::string_view text = fuzz::Text(data, size);
    std::string line(text.substr(0, text.find('\n')));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const bool hashed = line.rfind("pbkdf2-sha256$", 0) == 0;
    // A clear password is hashed with the full count, far too slow for a fuzzer: only
    // the ones refused as too short are followed (the server's tests read good ones).
    if (!hashed && line.size() >= 8) return 0;
    try {
        bool clear = false;
        qmserver::PasswordHash h = qmserver::LoadStaffPassword(path, &clear);
        fuzz::Check(!line.empty() && clear == !hashed, "read as what it is");
        std::string error;
        auto again = qmserver::PasswordHash::Parse(h.ToString(), &error);
        fuzz::Check(again.has_value() && again->ToString() == h.ToString(), "the stored form reads back to itself");
    } catch (const std::runtime_error& e) {
        fuzz::Check(std::string(e.what()).find(path) != std::string::npos, "a refusal names the file");
    }
    return 0;
}
