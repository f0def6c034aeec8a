/*
 * Checks how interface texts are looked up by key and language, using JSON tables written to a
 * temporary content folder. The fixture points the content path there and reloads the tables; a
 * test then picks a language, asks for texts and searches the captured log for complaints. Path,
 * language and loaded tables belong to the whole process, so the fixture's destructor sets
 * English, restores the earlier path and reloads.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/state/UIStrings.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// A content folder with an English table and a Welsh one that lacks a key.
class UIStringsTest : public ::testing::Test {
protected:
    UIStringsTest() {
        // Read before SetContentPath below replaces it, so that the destructor can hand it back.
        previous = platform::Application::contentPath();
        platform::Files::CreateDirectories(content.File("Strings"));
        Write("en", R"({"language.name": "English", "start": "Start the tour", "panel": "Panel {0} of {1}",
                        "only.english": "Close"})");
        Write("cy", R"({"language.name": "Cymraeg", "start": "Dechrau'r daith", "panel": "Panel {0} o {1}"})");
        platform::Application::SetContentPath(content.path);
        // Comes after both tables are written and the path is set: texts loaded earlier from
        // another folder must not answer these tests.
        app::ui_text::Reload();
    }
    ~UIStringsTest() override {
        app::ui_text::SetLanguage("en");
        platform::Application::SetContentPath(previous);
        // Without this reload the restored path would not be enough: texts read from the temporary
        // folder could linger.
        app::ui_text::Reload();
    }
    void Write(const std::string& code, const std::string& json) {
        ASSERT_TRUE(platform::Files::WriteAllText(content.File("Strings/" + code + ".json"), json));
    }
    // Members are destroyed after the destructor's body, so the folder outlives the switch back to
    // the earlier path.
    TempDir content;
    std::string previous;
    LogCapture log;
};

TEST_F(UIStringsTest, TheChosenLanguagesWordsWithEnglishWhereItsTableHasNone) {
    app::ui_text::SetLanguage("cy");
    EXPECT_EQ(app::ui_text::Language(), "cy");
    EXPECT_EQ(app::Tr("start"), "Dechrau'r daith");
    EXPECT_EQ(app::Tr("panel", {"3", "10"}), "Panel 3 o 10");
    EXPECT_EQ(app::Tr("only.english"), "Close");
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "'only.english' is missing in the table of 'cy'"));
    // Logged once a key, not on every frame that draws it.
    const int warnings = log.Count(platform::LogType::Warning);
    app::Tr("only.english");
    EXPECT_EQ(log.Count(platform::LogType::Warning), warnings);

    app::ui_text::SetLanguage("en");
    EXPECT_EQ(app::Tr("start"), "Start the tour");
    EXPECT_EQ(app::Tr("panel", {"3", "10"}), "Panel 3 of 10");
}

TEST_F(UIStringsTest, AKeyInNoTableShowsItselfAndIsAnError) {
    app::ui_text::SetLanguage("cy");
    EXPECT_EQ(app::Tr("no.such.key"), "no.such.key");
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "'no.such.key' is in no table"));
}

TEST_F(UIStringsTest, PlaceholdersPastTheArgumentsStayAsWritten) {
    // {0} takes "3"; index 1 is past the single argument, so {1} is left in the text.
    EXPECT_EQ(app::Tr("panel", {"3"}), "Panel 3 of {1}");
    EXPECT_EQ(app::Tr("panel", {}), "Panel {0} of {1}");
}

TEST_F(UIStringsTest, ACodeWithoutATableOrNotAPlainNameIsEnglish) {
    // "../Strings/cy" names the Welsh table by a way round: refused all the same.
    for (const char* code : {"fr", "../Strings/cy", "cy/../../x", ""}) {
        app::ui_text::SetLanguage(code);
        EXPECT_EQ(app::ui_text::Language(), "en") << code;
        EXPECT_EQ(app::Tr("start"), "Start the tour") << code;
    }
}

TEST_F(UIStringsTest, TheLanguagesOfferedAreTheTablesEnglishFirstByTheirOwnNames) {
    // No Reload follows, so the list has to include a table written after the last one.
    Write("ga", R"({"start": "Tosaigh"})");  // no name of its own: shown by its code
    auto langs = app::ui_text::Available();
    ASSERT_EQ(langs.size(), 3u);
    EXPECT_EQ(langs[0], (std::pair<std::string, std::string>{"en", "English"}));
    EXPECT_EQ(langs[1], (std::pair<std::string, std::string>{"cy", "Cymraeg"}));
    EXPECT_EQ(langs[2], (std::pair<std::string, std::string>{"ga", "ga"}));
}

TEST_F(UIStringsTest, AnUnreadableTableIsLoggedAndEveryTextFallsBack) {
    Write("cy", "{not json");
    // The fixture loaded the tables while the Welsh one was still good; this makes the spoiled
    // file count.
    app::ui_text::Reload();
    app::ui_text::SetLanguage("cy");
    EXPECT_EQ(app::Tr("start"), "Start the tour");
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "cannot read the string table"));
}

}  // namespace
