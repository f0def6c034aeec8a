/*
 * Fetches fields from a parsed JSON object and throws a 400 Rejection when one is missing or
 * unfit. RequiredText builds on RequiredField and adds the checks on type, length and characters.
 */
#include "tools/server/JsonFields.h"

#include "tools/server/Text.h"

namespace qmserver {

const nlohmann::json& RequiredField(const nlohmann::json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) throw Rejection(400, where + " has no \"" + key + "\"");
    // Refers into `object`, so it must not outlive it.
    return *it;
}

std::string RequiredText(const nlohmann::json& object, const char* key, const std::string& where, size_t maxBytes) {
    const nlohmann::json& v = RequiredField(object, key, where);
    if (!v.is_string()) throw Rejection(400, where + ": \"" + key + "\" must be a text");
    const std::string& s = v.get_ref<const std::string&>();
    // Counts bytes, not characters: "é" takes two in UTF-8.
    if (s.size() > maxBytes)
        throw Rejection(400, where + ": \"" + key + "\" is longer than " + std::to_string(maxBytes) + " bytes");
    if (!IsPlainText(s)) throw Rejection(400, where + ": \"" + key + "\" holds control characters");
    return s;
}

}  // namespace qmserver
