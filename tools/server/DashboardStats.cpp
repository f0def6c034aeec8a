/*
 * Works out the dashboard's figures from the stored sessions, events and feedback within one
 * db.Read call. The database groups and counts; the code here merges groups that end up with the
 * same label, puts them in display order and matches the feedback to the survey. SurveyAnswersOf
 * builds that survey from the questions' JSON, and ComputeDashboardStats lists its questions
 * first, then any other question that was answered.
 */
#include "tools/server/DashboardStats.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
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
    // With exceptions turned off, bad JSON parses to a discarded value, which is not an array and
    // so ends as an empty tag.
    auto tags = nlohmann::json::parse(tagsJson, nullptr, false);
    if (tags.is_array() && !tags.empty() && tags[0].is_string()) return tags[0].get<std::string>();
    return "";
}

int PanelNumber(const std::string& data) {
    try {
        size_t used = 0;
        int n = std::stoi(data, &used);
        // stoi reads "12a" as 12 but uses only 2 of its 3 characters, so the result is -1. Empty,
        // non-numeric and overflowing text throws and also gives -1, which sorts before panel 0 of
        // the same trail.
        return used == data.size() ? n : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace

std::string PanelLabel(const std::string& tagsJson, const std::string& data) {
    // Printing the parsed number makes "07" and "7" the same label, so their events share one bar.
    // Text without a usable number is shown as stored.
    const int n = PanelNumber(data);
    return TrailName(FirstTag(tagsJson)) + ", panel " + (n >= 0 ? std::to_string(n) : data);
}

SurveyAnswers SurveyAnswersOf(const std::string& questionsJson) {
    SurveyAnswers out;
    auto doc = nlohmann::json::parse(questionsJson, nullptr, false);
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_array()) return out;
    // Keyed by the type's number, as the guide reads it.
    const char* scales[] = {"rateFeedback", "expectationFeedback", "polarFeedback"};
    for (const auto& q : doc["data"]) {
        if (!q.is_object() || !q.contains("question") || !q["question"].is_string()) continue;
        const auto type = q.value("feedbackType", nlohmann::json());
        // The type becomes an index into the three scales, so anything outside 0 to 2 drops the
        // question. A missing type arrives as null and is dropped too.
        if (!type.is_number_integer() || type.get<int>() < 0 || type.get<int>() > 2) continue;
        std::vector<std::string> answers;
        // Type 1 reads "expectationFeedback". If that scale is missing, the question stays, with
        // no offered answers.
        const auto scale = doc.value(scales[type.get<int>()], nlohmann::json::object());
        if (scale.is_object() && scale.contains("feedbackOptions") && scale["feedbackOptions"].is_array())
            for (const auto& a : scale["feedbackOptions"])
                if (a.is_string()) answers.push_back(a.get<std::string>());
        out.push_back({q["question"].get<std::string>(), std::move(answers)});
    }
    return out;
}

DashboardStats ComputeDashboardStats(Database& db, const SurveyAnswers& survey) {
    DashboardStats s;
    // Counted by the database: only the figures travel, whatever was stored.
    db.Read([&](Connection& c) {
        // Sessions per day (the guide's local day) with their median length.
        for (const Row& r : c.Query("SELECT substr(start_time, 1, 10), COUNT(*) FROM analytics_sessions "
                                    "GROUP BY substr(start_time, 1, 10) ORDER BY 1")) {
            const std::int64_t n = r.Int(1);
            s.sessions += n;
            s.sessionsPerDay.push_back({r.Text(0), static_cast<double>(n)});
            // Fetches just the middle of the day's sorted lengths. For 5 sessions it skips 2 and
            // takes 1; for 4 it skips 1 and takes 2, which are averaged below.
            Rows middle = c.Query("SELECT length FROM analytics_sessions WHERE substr(start_time, 1, 10) = ? "
                                  "ORDER BY length LIMIT ? OFFSET ?",
                                  {r.Text(0), std::int64_t{n % 2 ? 1 : 2}, std::int64_t{(n - 1) / 2}});
            double median = 0;
            for (const Row& m : middle) median += m.Real(0);
            if (!middle.empty()) median /= static_cast<double>(middle.size());
            s.medianMinutesPerDay.push_back({r.Text(0), median / 60.0});
        }

        // Each label's count, labels in the order given by `order`, ties in the
        // order first seen.
        struct Label {
            double count = 0;
            std::int64_t first = 0;
            std::pair<int, int> order{};
        };
        auto events = [&](const char* key, const std::function<std::pair<std::string, std::pair<int, int>>(
                                               const std::string& tags, const std::string& data)>& label) {
            std::map<std::string, Label> labels;
            // One label can come from several groups: the tags ["AV9"] and ["AV9","x"] with data
            // "3" both give "Audio trail, panel 3", so the counts are added up. The MIN puts
            // session and position into one number: session 2, position 5 is 200005. That keeps
            // sessions in order as long as positions stay below 100000.
            c.Each("SELECT tags, data, COUNT(*), MIN(session_id * 100000 + position) FROM analytics_events "
                   "WHERE event_key = ? GROUP BY tags, data",
                   {std::string(key)}, [&](const Row& r) {
                       auto [name, order] = label(r.Text(0), r.Text(1));
                       auto [it, fresh] = labels.try_emplace(name);
                       it->second.count += static_cast<double>(r.Int(2));
                       // `fresh` is needed because `first` starts at 0, which a real position
                       // would hardly ever undercut.
                       if (fresh || r.Int(3) < it->second.first) it->second.first = r.Int(3);
                       it->second.order = order;
                   });
            // The map is ordered by label text, which would put panel 10 before panel 2, so its
            // entries are copied out and sorted by `order`.
            std::vector<std::pair<std::string, Label>> sorted(labels.begin(), labels.end());
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return std::tie(a.second.order, a.second.first) < std::tie(b.second.order, b.second.first);
            });
            std::vector<ChartBar> bars;
            bars.reserve(sorted.size());
            for (auto& [name, l] : sorted) bars.push_back({name, l.count});
            return bars;
        };
        // Panels in trail and number order, so the chart reads like the exhibition.
        auto panel = [](const std::string& tags, const std::string& data) {
            // The trail decides before the number: panel 12 of AV9 is (0, 12) and comes before
            // panel 1 of AV10 at (1, 1).
            return std::pair{PanelLabel(tags, data), std::pair{TrailOrder(FirstTag(tags)), PanelNumber(data)}};
        };
        s.panelsOpened = events("panel_opened", panel);
        s.narrationsFinished = events("narration_finished", panel);
        s.stickersCollected = events("sticker_collected", [](const std::string&, const std::string& data) {
            return std::pair{"Sticker " + data, std::pair{PanelNumber(data), 0}};
        });
        auto count = [&](const char* key) {
            // A COUNT without GROUP BY returns one row even when nothing matches, so at(0) has a
            // row to read.
            return c.Query("SELECT COUNT(*) FROM analytics_events WHERE event_key = ?", {std::string(key)}).at(0).Int(0);
        };
        s.selfiesSaved = count("selfie_saved");
        s.codesFound = count("code_found");

        s.feedbackSubmissions = c.Query("SELECT COUNT(*) FROM feedback_submissions").at(0).Int(0);
        // Questions in the order first asked; answers most given first, ties in
        // the order first given.
        struct Given {
            std::int64_t first = 0;
            std::vector<std::pair<std::int64_t, std::pair<std::int64_t, std::string>>> answers;  // -count, first, text
        };
        std::map<std::string, Given> questions;
        c.Each("SELECT question, answer, COUNT(*), MIN(submission_id * 1000 + position) FROM feedback_answers "
               "GROUP BY question, answer",
               {}, [&](const Row& r) {
                   auto [it, fresh] = questions.try_emplace(r.Text(0));
                   if (fresh || r.Int(3) < it->second.first) it->second.first = r.Int(3);
                   // The negated count lets a plain ascending sort put the most given answer
                   // first, then the one given earliest.
                   it->second.answers.push_back({-r.Int(2), {r.Int(3), r.Text(1)}});
               });
        std::set<std::string> known;
        for (const auto& [q, offered] : survey) {
            // A question listed twice in the survey is shown once, with the answers offered the
            // first time.
            if (!known.insert(q).second) continue;
            auto given = questions.find(q);
            std::vector<ChartBar> bars;
            // Offered answers start at 0 and keep the survey's order, so one nobody chose still
            // has a bar. Answers no longer offered are added after them: with Good and Bad offered
            // and Bad 3, Fine 2 stored, the bars are Good 0, Bad 3, Fine 2.
            for (const std::string& a : offered) bars.push_back({a, 0});
            if (given != questions.end()) {
                std::sort(given->second.answers.begin(), given->second.answers.end());
                for (auto& [negCount, rest] : given->second.answers) {
                    const std::string& label = rest.second;
                    auto row = std::find_if(bars.begin(), bars.end(), [&](const ChartBar& b) { return b.label == label; });
                    if (row != bars.end()) row->value = static_cast<double>(-negCount);
                    else bars.push_back({rest.second, static_cast<double>(-negCount)});
                }
            }
            s.answers.push_back({q, std::move(bars)});
        }
        // Holds the questions the survey does not list, so `known` must be complete by now. The
        // pointers lead to the map's own keys, which stay put because nothing is added or removed
        // while they are used.
        std::vector<std::pair<std::int64_t, const std::string*>> order;
        for (auto& [q, g] : questions)
            if (!known.count(q)) order.push_back({g.first, &q});
        std::sort(order.begin(), order.end());
        for (auto& [first, q] : order) {
            auto& answers = questions[*q].answers;
            std::sort(answers.begin(), answers.end());
            std::vector<ChartBar> bars;
            bars.reserve(answers.size());
            for (auto& [negCount, rest] : answers) bars.push_back({rest.second, static_cast<double>(-negCount)});
            s.answers.push_back({*q, std::move(bars)});
        }
    });
    return s;
}

}  // namespace qmserver
