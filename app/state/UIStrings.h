#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The words the screens show, from one table per language in the content
// (Strings/<code>.json, a flat object of key -> text). English ("en") is the
// table every other one falls back to.
namespace app::ui_text {

inline constexpr const char* kEnglish = "en";

// The visitor's language; an unknown or empty code is English.
void SetLanguage(std::string_view code);
const std::string& Language();
// The languages with a table in the content, English first: code and the
// language's own name (its table's "language.name").
std::vector<std::pair<std::string, std::string>> Available();
// Reads the tables again (the content changed, or a test wrote new ones).
void Reload();

}  // namespace app::ui_text

namespace app {

// The text under `key` in the visitor's language; where that table lacks it,
// the English text (logged once a key); where both lack it, the key itself (logged once).
std::string Tr(std::string_view key);
// The same with {0}, {1}, ... replaced by `args` in order.
std::string Tr(std::string_view key, std::initializer_list<std::string_view> args);

}  // namespace app
