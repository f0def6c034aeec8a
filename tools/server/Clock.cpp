/*
 * Turns system clock times into UTC text of whole seconds in one fixed width, so stamps with
 * four-digit years sort by time as plain strings.
 */
#include "tools/server/Clock.h"

#include <ctime>

namespace qmserver {

std::string FormatUtc(std::chrono::system_clock::time_point t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string NowUtc() { return FormatUtc(std::chrono::system_clock::now()); }

}  // namespace qmserver
