#pragma once

#include <chrono>
#include <string>

namespace qmserver {

// "2026-12-24T19:46:01Z": the stamps the server stores and sends.
std::string FormatUtc(std::chrono::system_clock::time_point t);
std::string NowUtc();

}  // namespace qmserver
