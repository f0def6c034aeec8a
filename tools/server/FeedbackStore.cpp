/*
 * Turns a posted survey form into a checked FeedbackSubmission, writes it to two tables, and later
 * pivots the stored answers into a CSV table. ParseFeedbackForm touches no database and throws at
 * the first fault it meets. StoreFeedback repeats none of those checks and runs on the caller's
 * Connection, so one transaction can cover the submission and its answers. ExportFeedbackCsv opens
 * its own transaction, reads both tables into memory and formats them after it has ended.
 */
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

std::int64_t StoreFeedback(Connection& c, const FeedbackSubmission& s, const std::string& receivedAt) {
    Rows made = c.Query(
        "INSERT INTO feedback_submissions (received_at, data_source, payload) VALUES (?, ?, ?) RETURNING id",
        {receivedAt, s.dataSource, s.payload});
    std::int64_t id = made.at(0).Int(0);
    for (size_t i = 0; i < s.answers.size(); ++i) {
        const FeedbackAnswer& a = s.answers[i];
        // The index is stored as the position, so the export reads the answers back in the order
        // sent; occurrence numbers and column order depend on it.
        c.Execute(
            "INSERT INTO feedback_answers (submission_id, position, question_id, question, answer) "
            "VALUES (?, ?, ?, ?, ?)",
            {id, static_cast<std::int64_t>(i), a.id, a.question, a.answer});
    }
    return id;
}

void ExportFeedbackCsv(Database& db, std::ostream& out) {
    Rows submissions, answers;
    db.Transaction([&](Connection& c) {
        // Both reads see one moment, while guides go on posting.
        if (c.dialect() == Dialect::PostgreSQL) c.Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        submissions = c.Query("SELECT id, received_at, data_source FROM feedback_submissions ORDER BY id");
        answers = c.Query(
            "SELECT submission_id, question_id, question, answer FROM feedback_answers "
            "ORDER BY submission_id, position");
    });
    // A column per question: its id, its text, and which time it comes in one
    // submission (a survey that asks the same thing twice keeps both answers).
    using Column = std::tuple<std::int64_t, std::string, int>;
    std::map<Column, size_t> columnIndex;
    std::vector<std::string> headers;
    std::map<std::int64_t, std::map<size_t, std::string>> cells;
    std::map<std::pair<std::int64_t, std::pair<std::int64_t, std::string>>, int> seen;
    for (const Row& r : answers) {
        std::int64_t sub = r.Int(0), qid = r.Int(1);
        const std::string& question = r.Text(2);
        // Yields the count before this answer: question 7 "Age?" answered twice in submission 1
        // gives 0 and 1, hence two columns. Submission 2 starts at 0 again and reuses them.
        int occurrence = seen[{sub, {qid, question}}]++;
        Column key{qid, question, occurrence};
        auto it = columnIndex.find(key);
        if (it == columnIndex.end()) {
            it = columnIndex.emplace(key, headers.size()).first;
            headers.push_back(question);
        }
        cells[sub][it->second] = r.Text(3);
    }
    // Equal headers would hide which is which: after the first, a column names
    // its question's id, and which time the survey asked it.
    std::set<std::string> used;
    std::vector<std::string> named(headers.size());
    std::vector<Column> byIndex(headers.size());
    // The map is sorted by key, so it is turned round here to let column i find its question's id.
    for (const auto& [key, index] : columnIndex) byIndex[index] = key;
    for (size_t i = 0; i < headers.size(); ++i) {
        std::string h = headers[i];
        if (used.count(h)) {
            const auto& [qid, text, occurrence] = byIndex[i];
            (void)text;
            // With question 7 "Age?" asked twice, the headers are "Age?" and "Age? (question 7,
            // time 2)"; a question 9 with the same text gets "Age? (question 9)".
            h += " (question " + std::to_string(qid) +
                 (occurrence > 0 ? ", time " + std::to_string(occurrence + 1) : std::string()) + ")";
        }
        // Needed when another question's own text already equals the name just built: counts up
        // from 2 until a name is free.
        for (int n = 2; used.count(h); ++n) h = headers[i] + " (" + std::to_string(n) + ")";
        used.insert(h);
        named[i] = h;
    }

    CsvWriter csv(out);
    std::vector<std::string> header = {"submission", "received_at", "data_source"};
    header.insert(header.end(), named.begin(), named.end());
    csv.Row(header);
    for (const Row& s : submissions) {
        std::vector<std::string> row = {s.Text(0), s.Text(1), s.Text(2)};
        // The three fixed columns come first, hence the offset of 3 below. Questions that this
        // submission did not answer stay as empty cells.
        row.resize(3 + headers.size());
        for (const auto& [index, answer] : cells[s.Int(0)]) row[3 + index] = answer;
        csv.Row(row);
    }
}

}  // namespace qmserver
