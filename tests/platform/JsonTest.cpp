/*
 * Checks the JSON writer and reader through records whose Fields template names each member once.
 * The same Fields body serves both directions, since the visitor passed to it decides whether a
 * member is written out or filled in. The records contain lists, shared pointers, optionals, enums
 * and nested records, so the tests can cover defaults, nulls, float text, damaged UTF-8 and the
 * place given in an error. Many checks compare whole texts, because the records define no equality
 * of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Vector.h"

using namespace platform;

namespace {

// Saved as a number, so None appears as -1 and changing a value here changes the meaning of saved
// text.
enum class Page { None = -1, First = 0, Second = 1 };

struct Item {
    std::string name;
    int id = 0;
    bool on = false;
    // Members are passed by reference so that a visitor can also store into them. The order of the
    // calls is the order of the keys in the text.
    template <class F> void Fields(F& f) {
        f("name", name);
        f("id", id);
        f("on", on);
    }
};

struct Box {
    std::vector<Item> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

struct Progress {
    Box items;
    int count = 0;
    // Null by default, yet written as a record of default values; a saved text therefore cannot
    // tell null from an empty Item.
    std::shared_ptr<Item> selected;
    Page page = Page::None;
    float ratio = 0;
    Vector2 pivot;
    // Unset is written as "", the same text that a set but empty note would give.
    std::optional<std::string> note;
    std::vector<std::string> tags;
    template <class F> void Fields(F& f) {
        f("items", items);
        f("count", count);
        f("selected", selected);
        f("page", page);
        f("ratio", ratio);
        f("pivot", pivot);
        f("note", note);
        f("tags", tags);
    }
};

TEST(Json, WritesCompactKeysInDeclarationOrderWithNoneAsDefaults) {
    Progress p;
    EXPECT_EQ(Json::ToJson(p),
              R"({"items":{"data":[]},"count":0,"selected":{"name":"","id":0,"on":false},"page":-1,)"
              R"("ratio":0,"pivot":{"x":0,"y":0},"note":"","tags":[]})");
}

TEST(Json, RoundTripKeepsEveryValue) {
    Progress p;
    p.items.data = {{"Ship \"Aurora\"\n", 3, true}, {"Mill", -2, false}};
    // The largest 32-bit int. Passing it through a float would round it to 2147483648 and break
    // the round trip.
    p.count = 2147483647;
    p.selected = std::make_shared<Item>(Item{"Weaver's hall", 9, true});
    p.page = Page::Second;
    p.ratio = 0.1f;
    p.pivot = {0.25f, 0.7f};
    p.note = "ünïcödé ✓";
    p.tags = {"a", "b"};
    std::string text = Json::ToJson(p);
    std::string err;
    auto back = Json::FromJson<Progress>(text, &err);
    ASSERT_TRUE(back) << err;
    // Covers every field in one comparison. The single checks below it catch a value that writing
    // and reading damage in matching ways.
    EXPECT_EQ(Json::ToJson(*back), text);
    EXPECT_EQ(back->items.data[0].name, "Ship \"Aurora\"\n");
    EXPECT_EQ(back->page, Page::Second);
    EXPECT_EQ(back->ratio, 0.1f);
    EXPECT_NE(text.find("\"ratio\":0.1,"), std::string::npos) << "shortest float text: " << text;
    EXPECT_EQ(*back->note, "ünïcödé ✓");
}

// Shortest means the fewest digits that still give the same float back: 0.1f becomes "0.1" and not
// "0.100000001". The last case is the largest finite float, where rounding the text up would
// overflow.
TEST(Json, FloatsUseTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"}, {1.5f, "1.5"}, {100.0f, "100"}, {-0.25f, "-0.25"}, {3.4028235e38f, "3.4028235e+38"}};
    for (auto& c : cases) {
        Json::Writer w;
        w.Float(c.value);
        std::string s = w.Take();
        EXPECT_EQ(s, c.text);
        float back = 0;
        ASSERT_TRUE(Json::FromJsonOverwrite(s, back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(Json, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    Progress p;
    p.count = 5;
    std::string err;
    // The list gets a new Item that starts from its defaults, so `id` becomes 4 and `name` stays
    // empty. The unknown key is skipped together with the object and list inside it.
    ASSERT_TRUE(Json::FromJsonOverwrite(R"({"page":0,"extra":{"deep":[1,2]},"items":{"data":[{"id":4}]}})", p, &err))
        << err;
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(p.page, Page::First);
    ASSERT_EQ(p.items.data.size(), 1u);
    EXPECT_EQ(p.items.data[0].id, 4);
    EXPECT_EQ(p.items.data[0].name, "");
}

TEST(Json, NullValuesReadAsNone) {
    Progress p;
    p.count = 3;
    // What null does depends on the kind of member: `count` keeps its 3, `selected` goes from null
    // to a default Item, and `tags` and `note` end up empty and unset.
    ASSERT_TRUE(Json::FromJsonOverwrite(R"({"count":null,"selected":null,"tags":null,"note":null})", p));
    EXPECT_EQ(p.count, 3);
    ASSERT_TRUE(p.selected) << "a record read back is never none";
    EXPECT_EQ(p.selected->id, 0);
    EXPECT_TRUE(p.tags.empty());
    EXPECT_FALSE(p.note);
}

struct BadCase {
    const char* text;
    const char* expected;  // part of the error
};

class JsonErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(JsonErrors, AreReportedWithTheirPlace) {
    Progress p;
    std::string err;
    EXPECT_FALSE(Json::FromJsonOverwrite(GetParam().text, p, &err));
    EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonErrors,
    ::testing::Values(BadCase{"", "line 1, column 1"}, BadCase{"{\"count\":1,\n  \"page\": oops}", "line 2, column 11"},
                      BadCase{R"({"count":"many"})", "count: expected a whole number, found a text"},
                      BadCase{R"({"count":1.5})", "count: expected a whole number"},
                      BadCase{R"({"count":4294967296})", "count: number out of range"},
                      BadCase{R"({"items":{"data":[{"id":1},{"on":"yes"}]}})", "items.data[1].on: expected true or false"},
                      BadCase{R"({"tags":"a"})", "tags: expected a list"},
                      BadCase{R"([1,2])", "the text: expected an object, found a list"},
                      BadCase{R"({"selected":[]})", "selected: expected an object"},
                      // Beyond the double range: damage with its place, not an exception.
                      BadCase{"1e500", "line 1, column 1: number out of range '1e500'"},
                      BadCase{"{\"count\":1,\n  \"ratio\": -1e500}", "line 2, column 12: number out of range"},
                      BadCase{R"({"items":{"data":[{"id":2E+999}]}})", "line 1, column 25: number out of range"},
                      // A double that a float field cannot hold: not infinity, then null when saved.
                      BadCase{R"({"ratio":3.5e38})", "ratio: number out of range"},
                      BadCase{R"({"pivot":{"x":-1e300}})", "pivot.x: number out of range"}));

TEST(Json, PrettyOutputReadsBackTheSame) {
    Progress p;
    p.items.data = {{"x", 1, true}};
    std::string pretty = Json::ToJson(p, true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    auto back = Json::FromJson<Progress>(pretty);
    ASSERT_TRUE(back);
    // Compared in compact form, so the added line breaks play no part.
    EXPECT_EQ(Json::ToJson(*back), Json::ToJson(p));
}

TEST(Json, BrokenUtf8IsReplacedSoTheTextStillParses) {
    Item i;
    // The byte FF cannot occur in UTF-8. The space after it also ends the escape, which would
    // otherwise take in the `b` as a further hex digit.
    i.name = std::string("bad\xff byte");
    std::string text = Json::ToJson(i);
    auto back = Json::FromJson<Item>(text);
    ASSERT_TRUE(back);
    // The one bad byte comes back as the three bytes of U+FFFD, the replacement character, so the
    // name is two bytes longer than before.
    EXPECT_EQ(back->name, "bad\xEF\xBF\xBD byte");
}

}  // namespace
