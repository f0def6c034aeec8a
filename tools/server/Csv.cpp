/*
 * Turns values into CSV cells and writes them as rows: Row joins what Cell returns, and Cell adds
 * the apostrophe before it decides on quotes, so the apostrophe ends up inside them.
 */
#include "tools/server/Csv.h"

#include <cstdlib>

namespace qmserver {
namespace {

bool IsNumber(std::string_view v) {
    if (v.empty()) return false;
    std::string s(v);
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // The whole text must parse: "-5" stays a number, "-5+2" gets the apostrophe.
    return end == s.c_str() + s.size();
}

}  // namespace

std::string CsvWriter::Cell(std::string_view value) {
    std::string v(value);
    if (!v.empty() && std::string_view("=+-@\t\r").find(v[0]) != std::string_view::npos && !IsNumber(v))
        v.insert(v.begin(), '\'');
    if (v.find_first_of(",\"\r\n") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' ')))
        return v;
    std::string quoted = "\"";
    for (char c : v) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void CsvWriter::Row(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out_ << ',';
        out_ << Cell(cells[i]);
    }
    out_ << "\r\n";
}

}  // namespace qmserver
