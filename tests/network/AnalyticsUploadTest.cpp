#include <gtest/gtest.h>

#include <mutex>

#include "NetFixture.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "toolkit/analytics/KAnalytics.h"
#include "toolkit/analytics/KAnalyticsDataController.h"
#include "toolkit/analytics/KAnalyticsUploader.h"

using namespace platform;

namespace {

class AnalyticsUploadTest : public net_testing::NetTest {
protected:
    AnalyticsUploadTest() {
        KAnalytics::ResetForTests();
        KAnalyticsDataController::Forget();
        uploader = GameObject::Create("Uploader")->AddComponent<KAnalyticsUploader>();
        uploader->onFinished = [this](long code) { status = code; };
    }
    ~AnalyticsUploadTest() override {
        KAnalytics::ResetForTests();
        KAnalyticsDataController::Forget();
    }
    void Session(const std::string& mark) {
        KAnalytics::StartSession();
        KAnalytics::SaveEvent("mark", mark);
        KAnalytics::EndSession();
    }
    KAnalyticsData Complete() {
        auto text = Files::ReadAllText(KAnalyticsDataController::CompletePath());
        auto data = Json::FromJson<KAnalyticsData>(text.value_or(""));
        EXPECT_TRUE(data);
        return data.value_or(KAnalyticsData{});
    }
    KAnalyticsUploader* uploader = nullptr;
    long status = -1;
};

TEST_F(AnalyticsUploadTest, TheFileGoesAsOneUtf8PartAndConfirmedSessionsLeaveIt) {
    net_testing::LoopbackServer server;
    std::mutex m;
    std::string field, fileName, body;
    server.routes().Post("/api/analytics/upload-payload", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        if (req.has_file("analytics_data")) {
            auto f = req.get_file_value("analytics_data");
            field = f.name;
            fileName = f.filename;
            body = f.content;
        }
        res.set_content("{\"stored\": 1}", "application/json");
    });
    server.Start();
    Session("Zoë's first visit");
    uploader->endpoint = server.Url("/api/analytics/upload-payload");
    uploader->UploadData();
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, 200);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(field, "analytics_data");
        EXPECT_EQ(fileName, "analytics_data");
        EXPECT_NE(body.find("Zoë's first visit"), std::string::npos) << body;
    }
    EXPECT_TRUE(log.Contains(LogType::Log, "KT: Analytics data uploaded with status of: 200"));
    EXPECT_TRUE(Complete().sessions.empty());
}

TEST_F(AnalyticsUploadTest, AFailedUploadKeepsEverySession) {
    const struct {
        const char* name;
        int answer;  // 0: nothing listens
    } cases[] = {{"server down", 0}, {"server error", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net_testing::LoopbackServer server;
        server.routes().Post("/api/analytics/upload-payload",
                             [&](const httplib::Request&, httplib::Response& res) { res.status = c.answer; });
        server.Start();
        std::string url = server.Url("/api/analytics/upload-payload");
        if (c.answer == 0) server.Stop();
        Session(c.name);
        const size_t before = Complete().sessions.size();
        status = -1;
        uploader->endpoint = url;
        uploader->UploadData();
        ASSERT_TRUE(StepUntil([&] { return status != -1; }));
        EXPECT_EQ(status, c.answer);
        EXPECT_TRUE(log.Contains(LogType::Log, "KT: Analytics data uploaded with status of: " + std::to_string(c.answer)));
        EXPECT_EQ(Complete().sessions.size(), before);
    }
}

TEST_F(AnalyticsUploadTest, SessionsEndedDuringTheUploadStayForTheNextOne) {
    net_testing::LoopbackServer server;
    server.routes().Post("/api/analytics/upload-payload", [&](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("{}", "application/json");
    });
    server.Start();
    Session("sent");
    uploader->endpoint = server.Url("/api/analytics/upload-payload");
    uploader->UploadData();
    Session("came later");
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    auto left = Complete();
    ASSERT_EQ(left.sessions.size(), 1u);
    EXPECT_EQ(left.sessions[0].events[0].data, "came later");
}

}  // namespace
