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
// Horizontal bars as wide as their card, one row per entry with its label and
// value, over a scale from 0 to a round number.
std::string BarChartSvg(const std::string& title, const std::vector<ChartBar>& bars, const std::string& unit = "");

// "22 Dec 2026" for "2026-12-22"; anything else as it stands.
std::string DayLabel(const std::string& day);

// A number as people read it: whole numbers without decimals, others with one.
std::string ShortNumber(double v);

}  // namespace qmserver
