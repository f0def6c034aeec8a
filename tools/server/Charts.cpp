/*
 * Turns labelled numbers into an inline SVG string that is built by plain appending. BarChartSvg
 * picks a scale from the largest value through ScaleFor, draws the gridlines, then one row for
 * each bar, and falls back to Empty when there are no bars. Coordinates across are percentages,
 * coordinates down are pixels. Titles, labels, values and units pass through HtmlEscape on their
 * way into the markup, so callers hand over raw text; nothing is kept between calls.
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
constexpr const char* kGrid = "#B8AC90";

// One decimal for labels and percentages alike, so 33.333 becomes "33.3"; snprintf cuts at the
// buffer's end instead of overrunning it.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string Empty(const std::string& title) {
    return "<svg class=\"chart\" role=\"img\" aria-label=\"" + HtmlEscape(title) +
           "\" width=\"100%\" height=\"60\"><text x=\"8\" y=\"36\" font-size=\"14\" fill=\"" + kInk + "\">No data yet</text></svg>";
}
}  // namespace

// Both kinds of quotes are replaced too, so the result also fits inside attribute values. Escaping
// twice shows: "&amp;" would become "&amp;amp;".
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
    // The tolerance lets sums such as 0.1 * 30 count as whole: 3.0000000001 gives "3", 2.54 gives
    // "2.5".
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    return Num(v);
}

std::string DayLabel(const std::string& day) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "2026-1-22x" has ten characters too, but sscanf then
    // fills four fields instead of three and the text comes back unchanged.
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 || m < 1 || m > 12 ||
        d < 1 || d > 31)
        return day;
    return std::to_string(d) + " " + months[m - 1] + " " + std::to_string(y);
}

namespace {
// Gridlines at a round step (1, 2 or 5 times a power of ten, whole for counts),
// at most five of them; the scale ends at the first step past the top value.
struct Scale {
    double step = 1, top = 1;
};
Scale ScaleFor(const std::vector<ChartBar>& bars) {
    double top = 0;
    bool whole = true;
    for (const auto& b : bars) {
        top = std::max(top, b.value);
        whole = whole && std::fabs(b.value - std::round(b.value)) < 1e-9;
    }
    // With no value above zero the default scale of 0 to 1 is used, which also keeps the caller
    // from dividing by zero.
    if (top <= 0) return {};
    // For a top of 23, raw is 4.6 and power 1; the first factor that reaches raw is 5, so the step
    // is 5 and the scale ends at 25.
    const double raw = top / 5, power = std::pow(10.0, std::floor(std::log10(raw)));
    // Stays when even 5 * power is below raw: a top of 30 gives raw 6 and a step of 10.
    double step = 10 * power;
    for (double f : {1.0, 2.0, 5.0})
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    // Counts up to 2 would otherwise get steps of 0.5.
    if (whole) step = std::max(step, 1.0);
    // The small subtraction keeps a quotient that is a rounding error above a whole number from
    // gaining one more step.
    return {step, std::ceil(top / step - 1e-9) * step};
}
}  // namespace

// Widths in percent of the card and no viewBox: the chart takes its card's width
// at any screen size while its words keep their size.
std::string BarChartSvg(const std::string& title, const std::vector<ChartBar>& bars, const std::string& unit) {
    if (bars.empty()) return Empty(title);
    const Scale scale = ScaleFor(bars);
    const int row = 40, axis = 24;
    // Three bars give 3 * 40 + 24 = 144 pixels; the gridlines then end at 124 and their values
    // stand at 138.
    const int height = static_cast<int>(bars.size()) * row + axis;
    std::string svg = "<svg class=\"chart\" role=\"img\" aria-label=\"" + HtmlEscape(title) +
                      "\" width=\"100%\" height=\"" + std::to_string(height) + "\">";
    // The scale: gridlines at each step, their values under the last row.
    const int base = height - axis + 4;
    // Drawn before the rows because SVG paints in document order, so the bars cover the gridlines.
    svg += "<g class=\"axis\" font-size=\"11\" fill=\"" + std::string(kInk) + "\">";
    const int steps = static_cast<int>(std::lround(scale.top / scale.step));
    for (int i = 0; i <= steps; ++i) {
        const double at = 100.0 * i / steps, value = scale.step * i;
        // The outer values are anchored inwards so that they do not stick out of the card.
        const char* anchor = i == 0 ? "start" : i == steps ? "end" : "middle";
        svg += "<line x1=\"" + Num(at) + "%\" x2=\"" + Num(at) + "%\" y1=\"0\" y2=\"" + std::to_string(base) +
               "\" stroke=\"" + kGrid + "\" stroke-width=\"1\"/>";
        svg += "<text x=\"" + Num(at) + "%\" y=\"" + std::to_string(base + 14) + "\" text-anchor=\"" + anchor + "\">" +
               HtmlEscape(ShortNumber(value) + (i == steps ? unit : "")) + "</text>";
    }
    svg += "</g>";
    for (size_t i = 0; i < bars.size(); ++i) {
        const int y = static_cast<int>(i) * row;
        const double w = bars[i].value / scale.top * 100;
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\" font-size=\"13\" fill=\"" + kInk + "\">" +
               HtmlEscape(bars[i].label) + "</text>";
        svg += "<text x=\"100%\" y=\"" + std::to_string(y + 15) + "\" font-size=\"13\" font-weight=\"bold\" "
               "text-anchor=\"end\" fill=\"" + kInk + "\">" + HtmlEscape(ShortNumber(bars[i].value) + unit) + "</text>";
        svg += "<rect x=\"0\" y=\"" + std::to_string(y + 20) + "\" width=\"100%\" height=\"14\" rx=\"4\" fill=\"" +
               kTrack + "\"/>";
        // A positive value gets at least 0.5 percent so that it stays visible; zero and negative
        // values get no width. The title inside the rect is what browsers show as its tooltip.
        svg += "<rect class=\"bar\" x=\"0\" y=\"" + std::to_string(y + 20) + "\" width=\"" +
               Num(std::clamp(w, bars[i].value > 0 ? 0.5 : 0.0, 100.0)) + "%\" height=\"14\" rx=\"4\" fill=\"" + kBar +
               "\"><title>" + HtmlEscape(bars[i].label + ": " + ShortNumber(bars[i].value) + unit) +
               "</title></rect>";
    }
    return svg + "</svg>";
}

}  // namespace qmserver
