/*
 * Builds complete SVG strings from label and value pairs, as horizontal rows or as upright
 * columns. Both chart functions find the largest value first, scale each shape against it and
 * append the pieces to one string in list order. Callers pass raw text, since titles, labels and
 * units are escaped here. No state is kept between calls.
 */
#include "tools/server/Charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qmserver {

namespace {
constexpr const char* kInk = "#1E2038";
constexpr const char* kBar = "#406CA4";
constexpr const char* kTrack = "#E9DEC4";

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string Empty(const std::string& title, int width) {
    return "<svg class=\"chart\" role=\"img\" aria-label=\"" + HtmlEscape(title) + "\" width=\"" + std::to_string(width) +
           "\" height=\"60\" viewBox=\"0 0 " + std::to_string(width) +
           " 60\"><text x=\"8\" y=\"36\" font-size=\"14\" fill=\"" + kInk + "\">No data yet</text></svg>";
}
}  // namespace

// Works in a single pass, so the & of an inserted entity is not escaped again. A second call on
// the result would escape it, so pass raw text only. Both quote marks are covered, which lets the
// result stand inside an attribute value.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ShortNumber(double v) {
    // The margin takes up rounding noise from earlier arithmetic, so 2.9999999999 reads as 3; 2.96
    // is outside it and reads as 3.0.
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    return Num(v);
}

std::string BarChartSvg(const std::string& title, const std::vector<ChartBar>& bars, const std::string& unit) {
    // The 640 units split into 220 for the label, 340 for the bar and 80 for the value beside it.
    const int width = 640, labelWidth = 220, row = 26, barMax = width - labelWidth - 80;
    if (bars.empty()) return Empty(title, width);
    // Starting from 0 keeps top from going negative, and the test on top below avoids a division
    // by zero when no value is positive.
    double top = 0;
    for (const auto& b : bars) top = std::max(top, b.value);
    const int height = static_cast<int>(bars.size()) * row + 8;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"" + HtmlEscape(title) + "\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">";
    for (size_t i = 0; i < bars.size(); ++i) {
        const int y = static_cast<int>(i) * row + 4;
        // With a top of 20, a value of 5 gets 5 / 20 * 340 = 85 units.
        const double w = top > 0 ? bars[i].value / top * barMax : 0;
        svg += "<text x=\"" + std::to_string(labelWidth - 8) + "\" y=\"" + std::to_string(y + 17) +
               "\" font-size=\"13\" text-anchor=\"end\" fill=\"" + kInk + "\">" + HtmlEscape(bars[i].label) + "</text>";
        svg += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
               std::to_string(barMax) + "\" height=\"18\" rx=\"4\" fill=\"" + kTrack + "\"/>";
        // The drawn bar is at least 2 wide for a value above 0, so a small one doesn't vanish
        // beside a large one; zero and negative values get width 0.
        svg += "<rect class=\"bar\" x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 3) +
               "\" width=\"" + Num(std::max(w, bars[i].value > 0 ? 2.0 : 0.0)) + "\" height=\"18\" rx=\"4\" fill=\"" +
               kBar + "\"><title>" + HtmlEscape(bars[i].label + ": " + ShortNumber(bars[i].value) + unit) +
               "</title></rect>";
        svg += "<text x=\"" + std::to_string(labelWidth + barMax + 8) + "\" y=\"" + std::to_string(y + 17) +
               "\" font-size=\"13\" fill=\"" + kInk + "\">" + HtmlEscape(ShortNumber(bars[i].value) + unit) + "</text>";
    }
    return svg + "</svg>";
}

std::string ColumnChartSvg(const std::string& title, const std::vector<ChartBar>& columns, const std::string& unit) {
    const int height = 220, base = 180, columnMax = 150;
    // Seven columns need 7 * 44 + 16 = 324; six would need 280 and get the minimum of 320.
    const int step = 44, width = std::max(320, static_cast<int>(columns.size()) * step + 16);
    if (columns.empty()) return Empty(title, 640);
    double top = 0;
    for (const auto& c : columns) top = std::max(top, c.value);
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"" + HtmlEscape(title) + "\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">";
    svg += "<line x1=\"8\" y1=\"" + std::to_string(base) + "\" x2=\"" + std::to_string(width - 8) + "\" y2=\"" +
           std::to_string(base) + "\" stroke=\"" + kInk + "\" stroke-width=\"1\"/>";
    for (size_t i = 0; i < columns.size(); ++i) {
        const int x = 16 + static_cast<int>(i) * step;
        const double h = top > 0 ? columns[i].value / top * columnMax : 0;
        const double drawn = std::max(h, columns[i].value > 0 ? 2.0 : 0.0);
        // SVG's y grows downwards, so a column starts at base minus its height: the tallest runs
        // from 30 to 180, with its value written at 25.
        svg += "<rect class=\"bar\" x=\"" + std::to_string(x) + "\" y=\"" + Num(base - drawn) + "\" width=\"30\" height=\"" +
               Num(drawn) + "\" rx=\"3\" fill=\"" + kBar + "\"><title>" +
               HtmlEscape(columns[i].label + ": " + ShortNumber(columns[i].value) + unit) + "</title></rect>";
        // Only the number stands over the column; the unit appears in its title.
        svg += "<text x=\"" + std::to_string(x + 15) + "\" y=\"" + Num(base - drawn - 5) +
               "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" + kInk + "\">" +
               HtmlEscape(ShortNumber(columns[i].value)) + "</text>";
        // Days as "12-24": the year and month change rarely on one chart.
        std::string label = columns[i].label.size() == 10 ? columns[i].label.substr(5) : columns[i].label;
        svg += "<text x=\"" + std::to_string(x + 15) + "\" y=\"" + std::to_string(base + 16) +
               "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" + kInk + "\">" + HtmlEscape(label) + "</text>";
    }
    return svg + "</svg>";
}

}  // namespace qmserver
