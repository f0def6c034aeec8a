/*
 * Runs the guide program through one short scripted visit and then reads the usage records it left
 * on disk. RunGuide has to finish first, because the completed file is looked for only after the
 * program has quit.
 */
#include <gtest/gtest.h>

#include <string>

#include "GuideProgram.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "toolkit/analytics/KSession.h"

namespace {

// What a visit through the guide program leaves in the usage records.
class UsageVisitTest : public testing_support::GuideProgramTest {
protected:
    // A missing or unreadable file fails the test here, and empty data is returned so that the
    // caller's check of the session count stops it cleanly.
    KAnalyticsData Complete() {
        auto text = platform::Files::ReadAllText(dir.File("data/KAnalyticsData_Complete.json"));
        EXPECT_TRUE(text) << Output();
        auto data = platform::Json::FromJson<KAnalyticsData>(text.value_or(""));
        EXPECT_TRUE(data);
        return data.value_or(KAnalyticsData{});
    }
    // The pointers lead into the session's own events, so the session must outlive the result.
    static std::vector<const KAnalyticsEvent*> Events(const KSession& s, const std::string& key) {
        std::vector<const KAnalyticsEvent*> out;
        for (const auto& e : s.events)
            if (e.key == key) out.push_back(&e);
        return out;
    }
};

TEST_F(UsageVisitTest, ATrailAndAPanelPageOpenedAreRecordedInOneSessionEndedAtExit) {
    const std::string card = "MainCanvas/ListPanel/Scroll/Viewport/Content/TapastryListCard(Clone)";
    ASSERT_EQ(RunGuide("wait 0.5\ntap SplashCanvas/StartButton\nwait 1.2\nwait 4\ntap " + card +
                       "\nwait 3\ntap TrailPagesCanvas/AV9Canvas/Background/Back\nwait 1\nquit\n"),
              0)
        << Output();
    // After an orderly exit the file of the running session is gone and only the completed one is
    // left.
    EXPECT_FALSE(platform::Files::Exists(dir.File("data/KAnalyticsData.json")));
    auto data = Complete();
    // The splash page and the main scene share one session: the recorder lives on.
    ASSERT_EQ(data.sessions.size(), 1u);
    const KSession& s = data.sessions[0];
    EXPECT_TRUE(s.session_complete);
    EXPECT_GT(s.length, 0.0f);

    auto trails = Events(s, "trail_chosen");
    ASSERT_FALSE(trails.empty());
    EXPECT_EQ(trails[0]->data, "AV9");
    auto opened = Events(s, "panel_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->tags, std::vector<std::string>{"AV9"});
    auto pages = Events(s, "panel_page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->type, "Timer");
    ASSERT_EQ(pages[0]->tags.size(), 2u);
    EXPECT_EQ(pages[0]->tags[0], "AV9");
    // The timer's second tag names the same panel as the opening event, which ties the two
    // together.
    EXPECT_EQ(pages[0]->tags[1], opened[0]->data);
    // Open for about the three seconds waited (a monotonic clock, not the fixed one).
    EXPECT_GT(std::stof(pages[0]->data), 0.0f);
}

}  // namespace
