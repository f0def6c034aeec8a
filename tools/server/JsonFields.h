#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qmserver {

// A field that a stored record must have; a Rejection naming `where` otherwise.
const nlohmann::json& RequiredField(const nlohmann::json& object, const char* key, const std::string& where);

// A text field: at most `maxBytes`, plain UTF-8 text.
std::string RequiredText(const nlohmann::json& object, const char* key, const std::string& where, size_t maxBytes);

}  // namespace qmserver
