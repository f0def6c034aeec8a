#include "tools/server/DashboardStats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qmserver {

namespace {

std::string TrailName(const std::string& tag) {
    if (tag == "AV9") return "Audio trail";
    if (tag == "AV10") return "Panel trail";
    if (tag == "AV11") return "Kids' trail";
    return tag;
}

// The audio, panel and kids' trails in that order, anything else after them.
int TrailOrder(const std::string& tag) {
    if (tag == "AV9") return 0;
    if (tag == "AV10") return 1;
    if (tag == "AV11") return 2;
    return 3;
}

std::string FirstTag(const std::string& tagsJson) {
    auto tags = nlohmann::json::parse(tagsJson, nullptr, false);
    if (tags.is_array() && !tags.empty() && tags[0].is_string()) return tags[0].get<std::string>();
    return "";
}

// Keeps the order of first appearance when counts tie: labels sorted by count.
std::vector<ChartBar> Counted(const std::vector<std::string>& labels, bool byCount) {
    std::vector<ChartBar> bars;
    for (const auto& l : labels) {
        auto it = std::find_if(bars.begin(), bars.end(), [&](const ChartBar& b) { return b.label == l; });
        if (it == bars.end()) bars.push_back({l, 1});
        else it->value += 1;
    }
    if (byCount)
        std::stable_sort(bars.begin(), bars.end(), [](const ChartBar& a, const ChartBar& b) { return a.value > b.value; });
    return bars;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int PanelNumber(const std::string& data) {
    try {
        size_t used = 0;
        int n = std::stoi(data, &used);
        return used == data.size() ? n : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace

std::string PanelLabel(const std::string& tagsJson, const std::string& data) {
    const int n = PanelNumber(data);
    return TrailName(FirstTag(tagsJson)) + ", panel " + (n >= 0 ? std::to_string(n) : data);
}

DashboardStats ComputeDashboardStats(Database& db) {
    DashboardStats s;
    db.Transaction([&](Connection& c) {
        // Sessions per day (the guide's local day) with their median length.
        std::map<std::string, std::vector<double>> days;
        for (const Row& r : c.Query("SELECT start_time, length FROM analytics_sessions")) {
            ++s.sessions;
            days[r.Text(0).substr(0, 10)].push_back(r.Real(1));
        }
        for (const auto& [day, lengths] : days) {
            s.sessionsPerDay.push_back({day, static_cast<double>(lengths.size())});
            s.medianMinutesPerDay.push_back({day, Median(lengths) / 60.0});
        }

        auto events = [&](const char* key) {
            return c.Query(
                "SELECT e.tags, e.data FROM analytics_events e JOIN analytics_sessions s ON s.id = e.session_id "
                "WHERE e.event_key = ? ORDER BY s.id, e.position",
                {std::string(key)});
        };
        // Panels in trail and number order, so the chart reads like the exhibition.
        auto panels = [&](const char* key) {
            std::vector<std::pair<std::pair<int, int>, std::string>> keyed;
            for (const Row& r : events(key))
                keyed.push_back({{TrailOrder(FirstTag(r.Text(0))), PanelNumber(r.Text(1))}, PanelLabel(r.Text(0), r.Text(1))});
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<std::string> labels;
            for (auto& k : keyed) labels.push_back(k.second);
            return Counted(labels, false);
        };
        s.panelsOpened = panels("panel_opened");
        s.narrationsFinished = panels("narration_finished");

        std::vector<std::pair<int, std::string>> stickers;
        for (const Row& r : events("sticker_collected")) stickers.push_back({PanelNumber(r.Text(1)), "Sticker " + r.Text(1)});
        std::stable_sort(stickers.begin(), stickers.end());
        std::vector<std::string> stickerLabels;
        for (auto& st : stickers) stickerLabels.push_back(st.second);
        s.stickersCollected = Counted(stickerLabels, false);
        s.selfiesSaved = static_cast<long long>(events("selfie_saved").size());
        s.codesFound = static_cast<long long>(events("code_found").size());

        s.feedbackSubmissions = c.Query("SELECT COUNT(*) FROM feedback_submissions").at(0).Int(0);
        std::vector<std::string> order;
        std::map<std::string, std::vector<std::string>> given;
        for (const Row& r : c.Query("SELECT question, answer FROM feedback_answers ORDER BY submission_id, position")) {
            if (!given.count(r.Text(0))) order.push_back(r.Text(0));
            given[r.Text(0)].push_back(r.Text(1));
        }
        for (const auto& q : order) s.answers.push_back({q, Counted(given[q], true)});
    });
    return s;
}

}  // namespace qmserver
