/*
 * Checks how ReadTrail turns JSON text into the three kinds of trail, first with the content in
 * the source tree and then with small texts made for one rule each. ReadTrail reports trouble
 * through the log and returns an empty trail, so most tests set up a LogCapture before reading and
 * check both the trail and the errors. The last group sets up a content folder of its own, where
 * ReadTrail lays the texts of the chosen language over the English ones it is given.
 */
#include <set>

#include "TestSupport.h"
#include "app/state/TrailData.h"
#include "app/state/UIStrings.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

using namespace app;
using platform::LogType;

namespace {

// QM_SOURCE_DIR must be a string literal, as it is joined to the next one by the compiler. A
// missing file fails the test without stopping it, and the empty text returned then makes
// ReadTrail log an error too.
std::string ContentText(const std::string& name) {
    auto text = platform::Files::ReadAllText(QM_SOURCE_DIR "/content/Trails/" + name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// A template because the three trails hold different panel types; it needs only id and title from
// them. Ids must be unique and include 0, but may have gaps and come in any order.
template <class Panels> void ExpectUsableIds(const Panels& panels, size_t count, const char* trail) {
    // Adds the trail's name to each failure below, which would otherwise look the same for all
    // three trails.
    SCOPED_TRACE(trail);
    ASSERT_EQ(panels.size(), count);
    std::set<int> ids;
    for (const auto& p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->title.empty());
        // insert gives false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(p->id).second) << "id " << p->id << " twice";
    }
    EXPECT_TRUE(ids.count(0));
}

TEST(SampleContent, TheThreeTrailTextsReadAsTrails) {
    testing_support::LogCapture log;
    AV9Data av9 = ReadTrail<AV9Data>(ContentText("AV9.json"), "AV9");
    AV10Data av10 = ReadTrail<AV10Data>(ContentText("AV10.json"), "AV10");
    AV11Data av11 = ReadTrail<AV11Data>(ContentText("AV11.json"), "AV11");
    EXPECT_EQ(log.Count(LogType::Error), 0);

    ExpectUsableIds(av9.tapestryData.data, 10, "AV9");
    ExpectUsableIds(av10.tapestryData.data, 24, "AV10");
    ExpectUsableIds(av11.tapestryData.data, 8, "AV11");
    EXPECT_FALSE(av9.trailName.empty());
    EXPECT_FALSE(av11.trailSummary.empty());

    // The audio trail has panels with and without a code, and zooms both ways.
    int withCode = 0, zoomingIn = 0;
    for (const auto& p : av9.tapestryData.data) {
        // A bool adds 0 or 1, so both sums count panels.
        withCode += !p->QRCodeName.empty();
        zoomingIn += p->zoomIn;
        EXPECT_GE(p->zoomPivot.x, 0.0f);
        EXPECT_LE(p->zoomPivot.x, 1.0f);
        EXPECT_GE(p->zoomPivot.y, 0.0f);
        EXPECT_LE(p->zoomPivot.y, 1.0f);
        EXPECT_FALSE(p->audioFile2.empty());
    }
    // Strictly between 0 and 10 of the ten panels means that both kinds occur.
    EXPECT_GT(withCode, 0);
    EXPECT_LT(withCode, 10);
    EXPECT_GT(zoomingIn, 0);
    EXPECT_LT(zoomingIn, 10);
    for (const auto& p : av10.tapestryData.data) EXPECT_FALSE(p->stitcherName.empty());
    for (const auto& p : av11.tapestryData.data) EXPECT_FALSE(p->collectableImage.empty());
}

TEST(TrailData, AudioPanelReadsEveryFieldInOrder) {
    // Written without spaces and in key order because the last check compares it character by
    // character with ToJson's output. 0.25 and 0.75 are exact as floats and so come back with the
    // same digits.
    const std::string text =
        R"({"trailName":"Audio Trail","trailSummary":"Listen.","tapestryData":{"data":[{"id":6,"kGraphIndex":2,)"
        R"("trailNumber":3,"title":"Mill","mainImage":"AV9_06","audioFile":"AV9_06_Narration","summary":"Wheel.",)"
        R"("tapestry_info":"Long text.","stitcherName":"Ann","date":"May 1994","audioFile2":"AV9_06_CloserLook",)"
        R"("zoomPivot":{"x":0.25,"y":0.75},"zoomIn":true,"zoomImageName":"Zoom_06","QRCodeName":"QR_AV9_06"}]}})";
    AV9Data trail = ReadTrail<AV9Data>(text, "AV9");
    ASSERT_EQ(trail.tapestryData.data.size(), 1u);
    const AudioDataAV9& p = *trail.tapestryData.data[0];
    EXPECT_EQ(p.kGraphIndex, 2);
    EXPECT_EQ(p.tapestry_info, "Long text.");
    EXPECT_EQ(p.zoomPivot.y, 0.75f);
    EXPECT_TRUE(p.zoomIn);
    // Written back in the same layout, shared fields first.
    EXPECT_EQ(platform::Json::ToJson(trail), text);
}

TEST(TrailData, KidsPanelKeysInOrder) {
    AV11Data trail;
    // A panel with nothing set still writes each of its keys, so the expected text shows the full
    // layout and the default values.
    trail.tapestryData.data.push_back(std::make_shared<KidsTrailData>());
    EXPECT_EQ(platform::Json::ToJson(trail),
              R"({"trailName":"","trailSummary":"","tapestryData":{"data":[{"id":0,"kGraphIndex":0,"trailNumber":0,)"
              R"("title":"","mainImage":"","summary":"","collectableImage":"","stitcherName":"","date":"","audioFile":""}]}})");
}

// panel is the JSON of one list element; the fields after it are the values expected from reading
// it.
struct PanelCase {
    const char* name;
    const char* panel;
    const char* qrCode;
    float pivotX, pivotY;
    bool zoomIn;
};

class AudioPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(AudioPanelTest, MissingKeysLeaveEmptyValues) {
    const auto& c = GetParam();
    testing_support::LogCapture log;
    // Wraps the panel as the only element of the list. For NullPanel the list is [null], which
    // must still give one panel with default values, not a null pointer or an empty list.
    AV9Data trail = ReadTrail<AV9Data>(std::string(R"({"tapestryData":{"data":[)") + c.panel + "]}}", "AV9");
    EXPECT_EQ(log.Count(LogType::Error), 0);
    ASSERT_EQ(trail.tapestryData.data.size(), 1u);
    const auto& p = *trail.tapestryData.data[0];
    EXPECT_EQ(p.QRCodeName, c.qrCode);
    EXPECT_EQ(p.zoomPivot.x, c.pivotX);
    EXPECT_EQ(p.zoomPivot.y, c.pivotY);
    EXPECT_EQ(p.zoomIn, c.zoomIn);
}

// HalfPivot gives only y, so x stays 0 while y becomes 0.3. UnknownKeys has colour and z, which
// are passed over without an error. The names become part of the test names, where gtest accepts
// only letters, digits and underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Panels, AudioPanelTest,
    ::testing::Values(PanelCase{"NoCode", R"({"id":1,"zoomPivot":{"x":0.5,"y":0.5},"zoomIn":true})", "", 0.5f, 0.5f, true},
                      PanelCase{"NoPivot", R"({"id":1,"QRCodeName":"QR_AV9_01"})", "QR_AV9_01", 0, 0, false},
                      PanelCase{"HalfPivot", R"({"id":1,"zoomPivot":{"y":0.3}})", "", 0, 0.3f, false},
                      PanelCase{"UnknownKeys", R"({"id":1,"colour":"red","zoomPivot":{"x":1,"y":1,"z":4}})", "", 1, 1,
                                false},
                      PanelCase{"NullPanel", "null", "", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrailData, PanelOrderIsTheTextsOrder) {
    // The ids are in neither rising nor falling order, so sorting of either kind would show.
    AV10Data trail =
        ReadTrail<AV10Data>(R"({"tapestryData":{"data":[{"id":5},{"id":0},{"id":12},{"id":1}]}})", "AV10");
    std::vector<int> ids;
    for (const auto& p : trail.tapestryData.data) ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<int>{5, 0, 12, 1}));
}

// error tells whether reading the text must log an error; the trail has no panels either way.
struct TrailTextCase {
    const char* name;
    const char* text;
    bool error;
};

class TrailTextTest : public ::testing::TestWithParam<TrailTextCase> {};

TEST_P(TrailTextTest, ATextWithoutPanelsGivesAnEmptyTrail) {
    const auto& c = GetParam();
    testing_support::LogCapture log;
    AV11Data trail = ReadTrail<AV11Data>(c.text, "AV11");
    EXPECT_TRUE(trail.tapestryData.data.empty());
    // Exactly one error for each bad text, so a second message about the same failure would break
    // the test.
    EXPECT_EQ(log.Count(LogType::Error), c.error ? 1 : 0);
    if (c.error) {
        EXPECT_TRUE(log.Contains(LogType::Error, "trail AV11"));
        EXPECT_TRUE(log.Contains(LogType::Error, "Trails/AV11.json")) << "the message names the file";
    }
}

// The first three are valid objects that merely lack panels, which is no error. The others are not
// JSON, are cut short, or hold a value of the wrong kind. 1e500 is well-formed, but beyond the
// largest double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(Texts, TrailTextTest,
                         ::testing::Values(TrailTextCase{"EmptyList", R"({"trailName":"Kids","tapestryData":{"data":[]}})", false},
                                           TrailTextCase{"NoTapestryData", R"({"trailName":"Kids"})", false},
                                           TrailTextCase{"EmptyObject", "{}", false},
                                           TrailTextCase{"NotJson", "trail: kids", true},
                                           TrailTextCase{"Truncated", R"({"tapestryData":{"data":[{"id":0,)", true},
                                           TrailTextCase{"Empty", "", true},
                                           TrailTextCase{"List", "[]", true},
                                           TrailTextCase{"WrongKind", R"({"tapestryData":{"data":[{"id":"zero"}]}})", true},
                                           TrailTextCase{"BeyondDoubles", R"({"tapestryData":{"data":[{"id":1e500}]}})", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text longer than the limit is refused before it is parsed; one at the limit is read.
TEST(TrailData, ATextOverTheLimitIsRefused) {
    std::string text = R"({"trailName":"Kids","tapestryData":{"data":[{"id":0,"title":"Boat"}]}})";
    // The limit equals the length of the text, 70 bytes, so this first read tests the highest
    // length allowed.
    const ContentLimits limits{static_cast<int64_t>(text.size())};
    testing_support::LogCapture log;
    EXPECT_EQ(ReadTrail<AV11Data>(text, "AV11", limits).tapestryData.data.size(), 1u);
    EXPECT_EQ(log.Count(LogType::Error), 0);
    // JSON allows a space at the end, so only the length, now 71 bytes, can be the reason for the
    // refusal.
    text += ' ';
    EXPECT_TRUE(ReadTrail<AV11Data>(text, "AV11", limits).tapestryData.data.empty());
    // The text has grown by one since the limit was taken, so size() - 1 is the limit: 71 bytes,
    // more than the 70.
    EXPECT_TRUE(log.Contains(LogType::Error, "trail AV11: the text is " + std::to_string(text.size()) +
                                                 " bytes, more than the " + std::to_string(text.size() - 1) +
                                                 " that the setting maxContentTextBytes allows"));
}

TEST(TrailData, TheTextLimitComesFromTheSettings) {
    testing_support::TempDir dir;
    // The shipped setting equals the built-in default, so this check would pass even if the file
    // were not read. The value 1000 below proves that it is.
    EXPECT_EQ(ContentLimits::Load(QM_SOURCE_DIR "/content").maxContentTextBytes, 5 * 1024 * 1024);
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("settings.json"), R"({"maxContentTextBytes": 1000})"));
    EXPECT_EQ(ContentLimits::Load(dir.path).maxContentTextBytes, 1000);
    EXPECT_EQ(ContentLimits{}.maxContentTextBytes, 5 * 1024 * 1024);
}

TEST(TrailData, AnUnreadableTextKeepsNoPartOfTheTrail) {
    testing_support::LogCapture log;
    // The fault is in the second panel, after a good trailName and a good first panel. Those must
    // not survive in a half-filled trail.
    AV9Data trail = ReadTrail<AV9Data>(R"({"trailName":"Audio","tapestryData":{"data":[{"id":0},{"id":[]}]}})", "AV9");
    EXPECT_EQ(trail.trailName, "");
    EXPECT_TRUE(trail.tapestryData.data.empty());
    // The message gives the path to the bad value, with list positions counted from 0.
    EXPECT_TRUE(log.Contains(LogType::Error, "tapestryData.data[1].id"));
}

}  // namespace

namespace {

// A content folder with an English and a Welsh table and the Welsh texts of a
// two-panel audio trail, of which only panel 4 has its texts.
class TrailLanguageTest : public ::testing::Test {
protected:
    // The old path is saved before it is replaced, and Reload comes last so that the tables are
    // taken from the new folder.
    TrailLanguageTest() {
        previous = platform::Application::contentPath();
        platform::Files::CreateDirectories(content.File("Strings"));
        platform::Files::CreateDirectories(content.File("Trails/cy"));
        platform::Files::WriteAllText(content.File("Strings/en.json"), R"({"language.name": "English"})");
        platform::Files::WriteAllText(content.File("Strings/cy.json"), R"({"language.name": "Cymraeg"})");
        platform::Application::SetContentPath(content.path);
        app::ui_text::Reload();
    }
    // Language, content path and tables are shared by the whole process, so they are put back for
    // the tests that follow. Reload comes after the path, or it would read this test's folder
    // again.
    ~TrailLanguageTest() override {
        app::ui_text::SetLanguage("en");
        platform::Application::SetContentPath(previous);
        app::ui_text::Reload();
    }
    // Tests pass only the English text to ReadTrail, which finds this file itself from the
    // language code and the trail's name.
    void WriteWelsh(const std::string& text) { ASSERT_TRUE(platform::Files::WriteAllText(content.File("Trails/cy/AV9.json"), text)); }
    // The second panel has id 4 but position 1, so matching by position instead of id would give a
    // different result.
    static constexpr const char* kEnglish =
        R"({"trailName": "Audio Trail", "trailSummary": "Ten panels.", "tapestryData": {"data": [
            {"id": 0, "title": "The Moor", "summary": "Peat.", "tapestry_info": "Heather.", "date": "March 1992",
             "audioFile": "AV9_00_Narration", "audioFile2": "AV9_00_CloserLook", "mainImage": "AV9_00"},
            {"id": 4, "title": "The Ford", "summary": "Stones.", "tapestry_info": "Water.", "date": "May 1993",
             "audioFile": "AV9_04_Narration", "audioFile2": "AV9_04_CloserLook", "mainImage": "AV9_04"}]}})";
    testing_support::TempDir content;
    testing_support::LogCapture log;
    std::string previous;
};

TEST_F(TrailLanguageTest, TheChosenLanguagesTextsGoOverTheirPanelsAndTheRestStaysEnglish) {
    // The Welsh entry for id 4 comes first in its list although that panel is second in the trail.
    // No panel has id 9, so that entry is dropped without an error and adds no panel.
    WriteWelsh(R"({"trailName": "Llwybr Sain", "tapestryData": {"data": [
        {"id": 4, "title": "Y Rhyd", "tapestry_info": "Dŵr.", "date": "Mai 1993", "audioFile": "AV9_04_Narration_CY"},
        {"id": 9, "title": "Dim panel"}]}})");
    app::ui_text::SetLanguage("cy");
    AV9Data trail = ReadTrail<AV9Data>(kEnglish, "AV9");
    ASSERT_EQ(trail.tapestryData.data.size(), 2u);
    EXPECT_EQ(trail.trailName, "Llwybr Sain");
    EXPECT_EQ(trail.trailSummary, "Ten panels.");  // left out: English
    const AudioDataAV9& moor = *trail.tapestryData.data[0];
    EXPECT_EQ(moor.title, "The Moor");
    EXPECT_EQ(moor.audioFile, "AV9_00_Narration");
    const AudioDataAV9& ford = *trail.tapestryData.data[1];
    EXPECT_EQ(ford.title, "Y Rhyd");
    EXPECT_EQ(ford.tapestry_info, "Dŵr.");
    EXPECT_EQ(ford.date, "Mai 1993");
    EXPECT_EQ(ford.audioFile, "AV9_04_Narration_CY");
    // The Welsh entry has no summary, audioFile2 or mainImage, and a key left out must not blank
    // the English value.
    EXPECT_EQ(ford.summary, "Stones.");
    EXPECT_EQ(ford.audioFile2, "AV9_04_CloserLook");
    EXPECT_EQ(ford.mainImage, "AV9_04");
    EXPECT_EQ(log.Count(LogType::Error), 0);

    // The language is looked up on each read, so the same text gives English titles again after
    // the switch.
    app::ui_text::SetLanguage("en");
    EXPECT_EQ(ReadTrail<AV9Data>(kEnglish, "AV9").tapestryData.data[1]->title, "The Ford");
}

TEST_F(TrailLanguageTest, UnreadableTextsAreLoggedAndTheTrailIsShownInEnglish) {
    // The id has the wrong kind, so the whole Welsh text is put aside. The English trail is kept
    // in full, unlike a trail whose own text cannot be read.
    WriteWelsh(R"({"tapestryData": {"data": [{"id": "four", "title": "Y Rhyd"}]}})");
    app::ui_text::SetLanguage("cy");
    AV9Data trail = ReadTrail<AV9Data>(kEnglish, "AV9");
    ASSERT_EQ(trail.tapestryData.data.size(), 2u);
    EXPECT_EQ(trail.tapestryData.data[1]->title, "The Ford");
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot read the cy texts of the trail AV9"));
}

}  // namespace
