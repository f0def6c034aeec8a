/*
 * Checks and decodes text that arrives in requests, and builds the JSON body of a status answer.
 * IsPlainText first refuses most control characters, then relies on IsUtf8 for the encoding.
 * DecodeForm splits the body at '&' and '=' before it unescapes each half, so an escaped separator
 * stays part of the data. A bad escape throws Rejection with status 400, which ends the whole
 * decoding.
 */
#include "tools/server/Text.h"

#include <cctype>
#include <vector>
#include <nlohmann/json.hpp>

namespace qmserver {

bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by len, so a longer form than
        // necessary is refused: C0 80 decodes to 0, below the 0x80 for two bytes. Entries 0 and 1
        // are placeholders.
        static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool IsPlainText(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return IsUtf8(text);
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeComponent(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the component, so "%4" at its end is refused. "%41"
            // gives 4 * 16 + 1 = 65, 'A', and i then skips the two digits.
            int hi = i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) throw Rejection(400, "bad percent escape in the form");
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        // Empty pairs are skipped: "a=1&&b" yields a with "1" and b with an empty value.
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name = DecodeComponent(pair.substr(0, eq));
            std::string value = eq == std::string_view::npos ? std::string() : DecodeComponent(pair.substr(eq + 1));
            fields.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return fields;
}

std::string MediaType(std::string_view contentType) {
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    std::string out(type);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string StatusBody(int status, const std::string& message) {
    // dump() throws on a string that is not valid UTF-8, so the message must be UTF-8.
    return nlohmann::json{{"status", status}, {"message", message}}.dump();
}

}  // namespace qmserver
