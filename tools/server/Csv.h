#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qmserver {

// RFC 4180 rows (CRLF, quotes doubled). A cell that a spreadsheet would run as
// a formula (=, +, -, @ first, and not a number) gets a leading apostrophe.
class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out) : out_(out) {}
    void Row(const std::vector<std::string>& cells);
    static std::string Cell(std::string_view value);

private:
    std::ostream& out_;
};

}  // namespace qmserver
