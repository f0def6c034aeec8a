/*
 * Answers text lookups from JSON string tables kept in one shared state. A lookup passes through
 * Loaded(), which reads the English table and the chosen one when they are not yet loaded or the
 * content folder has changed; choosing another language or asking for a reload only marks them as
 * not loaded. The key is sought in the chosen table, then in English, and at last stands for
 * itself. Nothing here locks the shared state, so callers must not use it from several threads at
 * once.
 */
#include "app/state/UIStrings.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace app::ui_text {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Tables {
    std::string content;  // the content folder they were read from
    std::string language = kEnglish;
    Table english, chosen;
    // Emptied whenever the tables are read, so a key still missing after a reload or a change of
    // language is logged anew.
    std::set<std::string, std::less<>> reported;  // keys already logged as missing
    bool loaded = false;
};

Tables& State() {
    static Tables t;
    return t;
}

std::string TablePath(const std::string& content, std::string_view code) {
    return platform::Path::Combine(content, "Strings/" + std::string(code) + ".json");
}

// A table that cannot be read is logged and read as empty, so every text falls back.
Table ReadTable(const std::string& content, std::string_view code) {
    Table out;
    const std::string path = TablePath(content, code);
    if (!platform::Files::Exists(path)) {
        platform::Debug::LogError("no string table " + path + " for the language '" + std::string(code) + "'");
        return out;
    }
    std::string error;
    auto text = platform::Files::ReadAllText(path, &error, 4 << 20);
    platform::Json::Document doc;
    // The order matters: the text is dereferenced only once it is known to exist, and the root is
    // looked at only after a successful parse.
    if (!text || !doc.Parse(*text, &error) || doc.root().kind() != platform::Json::Kind::Object) {
        platform::Debug::LogError("cannot read the string table " + path + ": " +
                                  (error.empty() ? "expected an object of key and text" : error));
        return out;
    }
    // A value of another kind, such as a number, costs only its own key, which lookups then treat
    // as missing; the rest of the table still loads.
    for (const std::string& key : doc.root().Keys()) {
        platform::Json::Node value = doc.root()[key];
        if (value.kind() == platform::Json::Kind::String)
            out[key] = value.AsString();
        else
            platform::Debug::LogError(path + ": the value of '" + key + "' is not a text");
    }
    return out;
}

Tables& Loaded() {
    Tables& t = State();
    const std::string& content = platform::Application::contentPath();
    // The folder is compared on every call, so a switch to other content is noticed without a call
    // to Reload().
    if (t.loaded && t.content == content) return t;
    t.content = content;
    t.english = ReadTable(content, kEnglish);
    // With English chosen this table stays empty and Tr() skips it, so the same file is not read
    // twice.
    t.chosen = t.language == kEnglish ? Table{} : ReadTable(content, t.language);
    t.reported.clear();
    t.loaded = true;
    return t;
}

}  // namespace

// Falls back to English for a code with any character but letters, '-' and '_': "pt-BR" passes,
// "de/1" becomes "en".
void SetLanguage(std::string_view code) {
    Tables& t = State();
    std::string wanted = code.empty() ? kEnglish : std::string(code);
    // Only a code that names a plain file of the Strings folder.
    for (char c : wanted)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-' && c != '_') wanted = kEnglish;
    if (wanted != kEnglish && !platform::Files::Exists(TablePath(platform::Application::contentPath(), wanted))) {
        platform::Debug::LogWarning("no string table for the language '" + wanted + "'; using English");
        wanted = kEnglish;
    }
    // Choosing the current language again keeps the loaded tables and the record of logged keys.
    if (wanted == t.language && t.loaded) return;
    t.language = wanted;
    t.loaded = false;
}

const std::string& Language() { return State().language; }

std::vector<std::pair<std::string, std::string>> Available() {
    const std::string& content = platform::Application::contentPath();
    std::vector<std::string> codes;
    for (const std::string& listed : platform::Files::ListFiles(platform::Path::Combine(content, "Strings"))) {
        const std::string file = platform::Path::GetFileName(listed);
        // ".json" has five characters, so "de.json" gives "de" and a file named just ".json" gives
        // no empty code. English is left out here because it goes in front after the sort.
        if (file.size() > 5 && file.ends_with(".json") && file != std::string(kEnglish) + ".json")
            codes.push_back(file.substr(0, file.size() - 5));
    }
    std::sort(codes.begin(), codes.end());
    codes.insert(codes.begin(), kEnglish);
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& code : codes) {
        // Filled only for a language that is not already held in memory; `t` points either here or
        // into the shared state, so this must outlive the use of `name`.
        Table read;
        const Table* t = &read;
        if (code == kEnglish)
            t = &Loaded().english;
        else if (code == Language())
            t = &Loaded().chosen;
        else
            read = ReadTable(content, code);
        auto name = t->find("language.name");
        out.emplace_back(code, name == t->end() ? code : name->second);
    }
    return out;
}

void Reload() { State().loaded = false; }

}  // namespace app::ui_text

namespace app {

std::string Tr(std::string_view key) {
    using namespace ui_text;
    Tables& t = Loaded();
    if (t.language != kEnglish) {
        if (auto it = t.chosen.find(key); it != t.chosen.end()) return it->second;
    }
    auto it = t.english.find(key);
    // insert() reports true only for a key not yet in the set, which limits both messages below to
    // one per key.
    const bool first = t.reported.insert(std::string(key)).second;
    if (it != t.english.end()) {
        if (t.language != kEnglish && first)
            platform::Debug::LogWarning("the string '" + std::string(key) + "' is missing in the table of '" +
                                        t.language + "'; showing the English");
        return it->second;
    }
    if (first) platform::Debug::LogError("the string '" + std::string(key) + "' is in no table; showing its key");
    return std::string(key);
}

// Works in one pass: "{0} of {1}" with "3" and "12" gives "3 of 12". Inserted arguments are not
// scanned again, so braces inside them stay as they are.
std::string Tr(std::string_view key, std::initializer_list<std::string_view> args) {
    std::string text = Tr(key), out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t close = text.find('}', i);
            // Allows one or two digits: "{12}" has a distance of 3 and passes, "{}" and "{123}"
            // stay in the text. The short length also keeps stoul() from overflowing.
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                std::string digits = text.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string::npos) {
                    size_t n = std::stoul(digits);
                    // A number without an argument leaves its placeholder visible in the result.
                    if (n < args.size()) {
                        out += *(args.begin() + n);
                        // The loop's own increment then steps past the closing brace.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace app
