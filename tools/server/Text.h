#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Hash.h"

namespace qmserver {

// A request the server refuses: its status (4xx) and the reason sent back.
struct Rejection : std::runtime_error {
    Rejection(int status, const std::string& reason) : std::runtime_error(reason), status(status) {}
    int status;
};

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);
// Also no control characters other than tab, line feed and carriage return.
bool IsPlainText(std::string_view text);

// An application/x-www-form-urlencoded body, fields in the order sent. Bad
// percent escapes are refused, not passed on half decoded.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body);

// The media type of a Content-Type header, lower case, without parameters.
std::string MediaType(std::string_view contentType);

using platform::Sha256Hex;

// {"status": 400, "message": "..."}: the same shape as the network check's answer.
std::string StatusBody(int status, const std::string& message);

}  // namespace qmserver
