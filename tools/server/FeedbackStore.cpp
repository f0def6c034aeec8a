#include "tools/server/FeedbackStore.h"

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/server/Csv.h"
#include "tools/server/JsonFields.h"
#include "tools/server/Text.h"

namespace qmserver {
using nlohmann::json;

FeedbackSubmission ParseFeedbackForm(std::string_view body, const Limits& limits) {
    if (body.size() > limits.feedbackBytes)
        throw Rejection(413, "the form is larger than " + std::to_string(limits.feedbackBytes) + " bytes");
    const std::string* payload = nullptr;
    const std::string* dataSource = nullptr;
    auto fields = DecodeForm(body);
    for (const auto& [name, value] : fields) {
        // Both pointers refer into `fields`, which must stay alive and unchanged while they are
        // used. Other field names are skipped; a repeat of either of these is refused, since
        // nothing tells which value counts.
        const std::string** slot = name == "payload" ? &payload : name == "data-source" ? &dataSource : nullptr;
        if (!slot) continue;
        if (*slot) throw Rejection(400, "the form has \"" + name + "\" more than once");
        *slot = &value;
    }
    if (!payload) throw Rejection(400, "the form has no \"payload\"");
    if (!dataSource) throw Rejection(400, "the form has no \"data-source\"");
    if (!IsUtf8(*payload) || !IsUtf8(*dataSource)) throw Rejection(400, "the form is not UTF-8");

    json doc;
    try {
        doc = json::parse(*payload);
    } catch (const json::exception& e) {
        throw Rejection(400, std::string("\"payload\" is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw Rejection(400, "\"payload\" must be a JSON object");
    FeedbackSubmission s;
    s.payload = *payload;
    s.dataSource = RequiredText(doc, "data_source", "\"payload\"", limits.nameChars);
    // The source comes twice, as a form field and inside the JSON; a mismatch is refused rather
    // than one being preferred.
    if (s.dataSource != *dataSource)
        throw Rejection(400, "\"data-source\" differs from the payload's \"data_source\"");
    auto data = doc.find("data");
    if (data == doc.end() || !data->is_array()) throw Rejection(400, "\"payload\" needs a \"data\" list");
    if (data->empty()) throw Rejection(400, "\"payload\" has no answers");
    if (data->size() > limits.answersPerSubmission)
        throw Rejection(400, "\"payload\" has more than " + std::to_string(limits.answersPerSubmission) + " answers");
    for (size_t i = 0; i < data->size(); ++i) {
        const json& item = (*data)[i];
        std::string where = "data[" + std::to_string(i) + "]";
        if (!item.is_object()) throw Rejection(400, where + " must be an object");
        auto id = item.find("id");
        // 1.0 and "1" fail here: the parser holds them as a float and a string.
        if (id == item.end() || !id->is_number_integer())
            throw Rejection(400, where + ": \"id\" must be a whole number");
        // Compared as unsigned first: 18446744073709551615 read as a signed 64-bit value would
        // turn into -1 and pass the range check below.
        if (id->is_number_unsigned() && id->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            throw Rejection(400, where + ": \"id\" is out of range");
        auto value = id->get<std::int64_t>();
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            throw Rejection(400, where + ": \"id\" is out of range");
        FeedbackAnswer a;
        a.id = value;
        a.question = RequiredText(item, "question", where, limits.textChars);
        a.answer = RequiredText(item, "answer", where, limits.textChars);
        s.answers.push_back(std::move(a));
    }
    return s;
}

namespace {
// Which time a question comes in one submission (a survey may ask the same thing twice).
std::vector<std::int64_t> Occurrences(const std::vector<FeedbackAnswer>& answers) {
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> seen;
    std::vector<std::int64_t> out;
    for (const FeedbackAnswer& a : answers) out.push_back(seen[{a.id, a.question}]++);
    return out;
}
}  // namespace

std::int64_t StoreFeedback(Connection& c, const FeedbackSubmission& s, const std::string& receivedAt) {
    Rows made = c.Query(
        "INSERT INTO feedback_submissions (received_at, data_source, payload) VALUES (?, ?, ?) RETURNING id",
        {receivedAt, s.dataSource, s.payload});
    std::int64_t id = made.at(0).Int(0);
    // All answers in one statement, and their columns in another.
    std::string answers = "INSERT INTO feedback_answers (submission_id, position, question_id, question, answer) VALUES ";
    std::string columns = "INSERT INTO feedback_columns (question_id, question, occurrence) VALUES ";
    std::vector<Value> answerValues, columnValues;
    const auto occurrences = Occurrences(s.answers);
    for (size_t i = 0; i < s.answers.size(); ++i) {
        const FeedbackAnswer& a = s.answers[i];
        answers += i ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
        columns += i ? ", (?, ?, ?)" : "(?, ?, ?)";
        answerValues.insert(answerValues.end(), {id, static_cast<std::int64_t>(i), a.id, a.question, a.answer});
        columnValues.insert(columnValues.end(), {a.id, a.question, occurrences[i]});
    }
    if (s.answers.empty()) return id;
    c.Execute(answers, answerValues);
    c.Execute(columns + " ON CONFLICT DO NOTHING", columnValues);
    return id;
}

void ExportFeedbackCsv(Database& db, std::ostream& out) {
    // One view of the data while guides go on posting; rows are written as
    // they are read.
    db.Read([&](Connection& c) {
        using Column = std::tuple<std::int64_t, std::string, std::int64_t>;
        std::map<Column, size_t> columnIndex;
        std::vector<Column> byIndex;
        for (const Row& r : c.Query("SELECT question_id, question, occurrence FROM feedback_columns ORDER BY position")) {
            Column key{r.Int(0), r.Text(1), r.Int(2)};
            if (columnIndex.emplace(key, byIndex.size()).second) byIndex.push_back(key);
        }
        // Equal headers would hide which is which: after the first, a column names
        // its question's id, and which time the survey asked it.
        std::set<std::string> used;
        std::vector<std::string> header = {"submission", "received_at", "data_source"};
        for (const auto& [qid, text, occurrence] : byIndex) {
            std::string h = text;
            if (used.count(h))
                h += " (question " + std::to_string(qid) +
                     (occurrence > 0 ? ", time " + std::to_string(occurrence + 1) : std::string()) + ")";
            for (int n = 2; used.count(h); ++n) h = text + " (" + std::to_string(n) + ")";
            used.insert(h);
            header.push_back(h);
        }
        CsvWriter csv(out);
        csv.Row(header);

        std::vector<std::string> row;
        std::map<std::pair<std::int64_t, std::string>, std::int64_t> seen;
        std::int64_t current = -1;
        auto finish = [&] {
            if (current >= 0) csv.Row(row);
            // A reader that went away ends the export.
            if (!out) throw std::runtime_error("the export's reader went away");
        };
        c.Each("SELECT s.id, s.received_at, s.data_source, a.question_id, a.question, a.answer "
               "FROM feedback_submissions s LEFT JOIN feedback_answers a ON a.submission_id = s.id "
               "ORDER BY s.id, a.position",
               {}, [&](const Row& r) {
                   std::int64_t sub = r.Int(0);
                   if (sub != current) {
                       finish();
                       current = sub;
                       row.assign(3 + byIndex.size(), std::string());
                       row[0] = r.Text(0);
                       row[1] = r.Text(1);
                       row[2] = r.Text(2);
                       seen.clear();
                   }
                   if (r.IsNull(3)) return;
                   std::int64_t qid = r.Int(3);
                   const std::string& question = r.Text(4);
                   std::int64_t occurrence = seen[{qid, question}]++;
                   auto it = columnIndex.find(Column{qid, question, occurrence});
                   if (it == columnIndex.end())
                       throw DatabaseError("an answer to question " + std::to_string(qid) + " has no export column");
                   row[3 + it->second] = r.Text(5);
               });
        finish();
    });
}

}  // namespace qmserver
