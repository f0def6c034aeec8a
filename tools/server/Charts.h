#pragma once

#include <string>
#include <vector>

namespace qmserver {

struct ChartBar {
    std::string label;
    double value = 0;
};

// Escapes text for HTML and SVG.
std::string HtmlEscape(const std::string& text);

// Charts drawn on the server as inline SVG, so the staff page needs no script.
// Horizontal bars, one row per entry, each with its label and value.
std::string BarChartSvg(const std::string& title, const std::vector<ChartBar>& bars, const std::string& unit = "");
// Columns in order (days), labels under them, values over them.
std::string ColumnChartSvg(const std::string& title, const std::vector<ChartBar>& columns, const std::string& unit = "");

// A number as people read it: whole numbers without decimals, others with one.
std::string ShortNumber(double v);

}  // namespace qmserver
