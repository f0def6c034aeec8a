#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GuideProgram.h"
#include "TextLayoutCheck.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/Texture.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(QM_SOURCE_DIR) + "/content";

std::map<std::string, std::string> Table(const std::string& file) {
    std::map<std::string, std::string> out;
    platform::Json::Document doc;
    std::string error;
    EXPECT_TRUE(doc.Parse(platform::Files::ReadAllText(file).value_or(""), &error)) << file << ": " << error;
    for (const std::string& key : doc.root().Keys()) out[key] = doc.root()[key].AsString();
    return out;
}

// Every text a screenshot drew (the last column of NAME.texts.tsv).
std::vector<std::string> DrawnTexts(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(platform::Files::ReadAllText(file).value_or(""));
    for (std::string line; std::getline(in, line);)
        if (size_t tab = line.rfind('\t'); tab != std::string::npos) out.push_back(line.substr(tab + 1));
    return out;
}

// The English words that must not be left on a Welsh screen: each English text
// whose Welsh differs, cut at its blanks ({0}) into the runs of words around them.
// Names and numbers read the same in both languages and are not in the list.
std::vector<std::string> EnglishPieces() {
    auto en = Table(kContent + "/Strings/en.json");
    auto cy = Table(kContent + "/Strings/cy.json");
    std::vector<std::string> out;
    for (const auto& [key, text] : en) {
        if (cy[key] == text || key == "language.name") continue;  // each language is offered by its own name
        size_t from = 0;
        for (size_t at; from <= text.size(); from = at + 3) {
            at = text.find('{', from);
            if (at == std::string::npos) at = text.size();
            std::string piece = text.substr(from, at - from);
            while (!piece.empty() && (piece.back() == ' ' || piece.back() == ':')) piece.pop_back();
            while (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
            if (piece.size() >= 3) out.push_back(piece);
        }
    }
    return out;
}

// A word of English in a text: the piece, not as part of a longer word.
bool Says(const std::string& text, const std::string& piece) {
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80); };
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        const bool before = at > 0 && letter(text[at - 1]);
        const bool after = at + piece.size() < text.size() && letter(text[at + piece.size()]);
        if (!before && !after) return true;
    }
    return false;
}

class LanguageTest : public testing_support::GuideProgramTest {
protected:
    std::vector<std::string> Screenshots(const std::string& tour) {
        std::vector<std::string> names;
        std::istringstream in(tour);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("screenshot ", 0) == 0) names.push_back(line.substr(11));
        return names;
    }
    std::string Camera() {
        const std::string camera = dir.File("camera");
        const std::string frames = "'" + std::string(QM_BINARY_DIR) + "/bin/quillmoor-target-frames' --content '" +
                                   kContent + "' --out '" + camera +
                                   "' --only QR_AV9_00,Sticker_0 --gap 20 --frames-per-target 50 > /dev/null";
        EXPECT_EQ(std::system(frames.c_str()), 0);
        return camera;
    }
};

// The sample tour with Welsh chosen on the splash page: no screen keeps a word
// of the English string table, nor of the audio trail's English texts, and the
// next start is in Welsh again.
TEST_F(LanguageTest, AWelshTourLeavesNoEnglishOnAnyScreenAndIsRemembered) {
    auto tour = platform::Files::ReadAllText(kContent + "/Tour.txt");
    ASSERT_TRUE(tour.has_value());
    const std::string shots = dir.File("shots");
    ASSERT_EQ(RunGuide("wait 0.3\ntap SplashCanvas/Languages/cy\n" + *tour,
                       "--screenshots '" + shots + "' --camera '" + Camera() + "'"),
              0)
        << Output();
    EXPECT_EQ(Output().find("is missing in the table of"), std::string::npos) << Output();

    const std::vector<std::string> english = EnglishPieces();
    ASSERT_GT(english.size(), 150u);
    // The audio trail is in Welsh as a whole: on its screens its English titles
    // and texts are left behind too (the other trails show the same panels in English).
    std::vector<std::string> audioTrail;
    platform::Json::Document av9;
    ASSERT_TRUE(av9.Parse(platform::Files::ReadAllText(kContent + "/Trails/AV9.json").value_or(""), nullptr));
    for (const char* field : {"title", "summary", "tapestry_info"})
        for (size_t i = 0; i < av9.root()["tapestryData"]["data"].size(); ++i)
            audioTrail.push_back(av9.root()["tapestryData"]["data"][i][field].AsString());
    audioTrail.push_back(av9.root()["trailName"].AsString());
    // The trails not translated keep their English words, which may share a few with the screens.
    std::set<std::string> untranslated;
    for (const char* trail : {"AV10", "AV11"}) {
        platform::Json::Document doc;
        ASSERT_TRUE(doc.Parse(platform::Files::ReadAllText(kContent + "/Trails/" + trail + ".json").value_or(""), nullptr));
        untranslated.insert(doc.root()["trailName"].AsString());
        untranslated.insert(doc.root()["trailSummary"].AsString());
    }
    const std::vector<std::string> names = Screenshots(*tour);
    ASSERT_GT(names.size(), 20u);
    std::string report, layout;
    int texts = 0;
    bool welshSeen = false;
    for (const std::string& name : names) {
        ASSERT_TRUE(platform::Files::Exists(shots + "/" + name + ".texts.tsv")) << name;
        const bool audio = name.find("audio") != std::string::npos || name.find("camera_code") != std::string::npos;
        for (const std::string& text : DrawnTexts(shots + "/" + name + ".texts.tsv")) {
            ++texts;
            welshSeen |= text == "Dechrau'r daith" || text == "Y Rhostir Cyn Cof";
            if (untranslated.count(text)) continue;
            for (const std::string& piece : english)
                if (Says(text, piece)) report += name + ": \"" + text.substr(0, 80) + "\" says \"" + piece + "\"\n";
            if (audio)
                for (const std::string& piece : audioTrail)
                    if (Says(text, piece)) report += name + ": \"" + text.substr(0, 80) + "\" says \"" + piece.substr(0, 60) + "\"\n";
        }
        // Welsh runs longer than English: every text still fits its room.
        auto png = platform::Texture2D::LoadFromFile(shots + "/" + name + ".png");
        ASSERT_NE(png, nullptr) << name;
        const std::string faults = screens_test::TextLayoutFaults(
            platform::SceneRenderer::ParseTextNotes(platform::Files::ReadAllText(shots + "/" + name + ".texts.tsv").value_or("")),
            float(png->width()), float(png->height()));
        std::istringstream lines(faults);
        for (std::string line; std::getline(lines, line);) layout += name + ": " + line + "\n";
    }
    EXPECT_GT(texts, 300);
    EXPECT_TRUE(welshSeen);
    EXPECT_EQ(report, "");
    EXPECT_EQ(layout, "");

    // Started again, the guide is in Welsh from its first screen.
    ASSERT_EQ(RunGuide("wait 0.9\nscreenshot again\nquit\n", "--screenshots '" + shots + "'"), 0) << Output();
    bool start = false;
    for (const std::string& text : DrawnTexts(shots + "/again.texts.tsv")) start |= text == "Dechrau'r daith";
    EXPECT_TRUE(start);
}

// A Welsh table without a string: that one text is shown in English, the
// others in Welsh, and the log names the key.
TEST_F(LanguageTest, AStringMissingInTheTableIsShownInEnglishAndLogged) {
    const std::string content = dir.File("content");
    fs::create_directories(content + "/Strings");
    for (const auto& e : fs::directory_iterator(kContent))
        if (e.path().filename() != "Strings") fs::create_directory_symlink(e.path(), content + "/" + e.path().filename().string());
    fs::copy_file(kContent + "/Strings/en.json", content + "/Strings/en.json");
    std::string cy = platform::Files::ReadAllText(kContent + "/Strings/cy.json").value_or("");
    const std::string line = "  \"splash.start\": \"Dechrau'r daith\",\n";
    ASSERT_NE(cy.find(line), std::string::npos);
    cy.erase(cy.find(line), line.size());
    ASSERT_TRUE(platform::Files::WriteAllText(content + "/Strings/cy.json", cy));

    const std::string shots = dir.File("shots");
    ASSERT_EQ(RunGuide("wait 0.3\ntap SplashCanvas/Languages/cy\nwait 0.9\nscreenshot splash\nquit\n",
                       "--content '" + content + "' --screenshots '" + shots + "'"),
              0)
        << Output();
    const std::vector<std::string> texts = DrawnTexts(shots + "/splash.texts.tsv");
    auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(shown("Start the tour"));
    EXPECT_TRUE(shown("Llwybr sain"));
    EXPECT_FALSE(shown("Dechrau'r daith"));
    EXPECT_NE(Output().find("the string 'splash.start' is missing in the table of 'cy'; showing the English"),
              std::string::npos)
        << Output();
}

}  // namespace
