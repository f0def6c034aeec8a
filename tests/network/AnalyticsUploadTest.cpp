#include <gtest/gtest.h>

#include <mutex>

#include "NetFixture.h"
#include "platform/core/Application.h"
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
        // -1 is no HTTP status, so it can mean "not finished yet"; 0 is already taken by an upload
        // that reached no server.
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
    // Text that does not parse fails the test here; the default value returned then just lets the
    // caller carry on to its own checks.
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
    // The route handler runs on a server thread while the checks below run on the test's, so both
    // take this lock before touching the strings.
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
        // The address is taken while the server still runs and the server is stopped afterwards,
        // so the upload goes to a port where nothing answers.
        if (c.answer == 0) server.Stop();
        Session(c.name);
        // Counted afresh in each case: the session kept by the first case is still in the file
        // when the second one starts.
        const size_t before = Complete().sessions.size();
        // Without this reset the wait below would end at once on the status of the case before.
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
        // The slow answer keeps the upload under way while the test ends a second session, the
        // situation under test.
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
    // Emptying the whole file on success would lose this session, since it was not part of what
    // was sent.
    ASSERT_EQ(left.sessions.size(), 1u);
    EXPECT_EQ(left.sessions[0].events[0].data, "came later");
}

// A file larger than the server takes in one request goes in batches under its
// limit; each confirmed batch leaves the file, a batch refused for good is set
// aside without holding up the others, and a batch the server could not take now
// stops the round with everything after it kept.
TEST_F(AnalyticsUploadTest, ALargeFileGoesInBatchesAndOneRefusalBlocksNothing) {
    constexpr size_t kServerLimit = 6000;  // as the server's 32 MiB, scaled down with the batches
    net_testing::LoopbackServer server;
    std::mutex m;
    std::vector<size_t> sizes;
    int answers = 0, failAt = -1;
    server.routes().Post("/api/analytics/upload-payload", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        const std::string body = req.has_file("analytics_data") ? req.get_file_value("analytics_data").content : "";
        sizes.push_back(body.size());
        if (body.size() > kServerLimit) res.status = 413;
        else if (body.find("poison") != std::string::npos) res.status = 400;
        else if (answers++ == failAt) res.status = 503;
        else res.set_content("{}", "application/json");
    });
    server.Start();
    KAnalyticsData data;
    for (int i = 0; i < 40; ++i) {
        KSession s;
        s.device_id = "device";
        s.start_time = "2026-05-0" + std::to_string(1 + i % 9) + " 10:00:" + std::to_string(10 + i);
        s.events.push_back({"mark", "String", (i == 17 ? "poison " : "visit ") + std::to_string(i) + std::string(300, '.'), "", {}});
        data.sessions.push_back(s);
    }
    ASSERT_GT(Json::ToJson(data).size(), 2 * kServerLimit) << "more than one upload may carry";
    ASSERT_TRUE(Files::WriteAllText(KAnalyticsDataController::CompletePath(), Json::ToJson(data)));

    uploader->endpoint = server.Url("/api/analytics/upload-payload");
    uploader->batchBytes = 4000;
    {
        std::lock_guard lock(m);
        failAt = 2;  // the third batch the server would take: "try later"
    }
    uploader->UploadData();
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, 503);
    const size_t afterFirst = Complete().sessions.size();
    EXPECT_GT(afterFirst, 0u) << "the round stopped at the busy answer";
    EXPECT_LT(afterFirst, 40u) << "what was confirmed before it left the file";

    status = -1;
    uploader->UploadData();
    ASSERT_TRUE(StepUntil([&] { return status != -1; }));
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(Complete().sessions.empty()) << "everything went or was set aside";
    std::lock_guard lock(m);
    for (size_t size : sizes) EXPECT_LE(size, kServerLimit);
    EXPECT_GT(sizes.size(), 3u);
    // The refused session is kept for a person, and only it: its batch was halved until it was found.
    auto rejected = KAnalyticsDataController::LoadJSONFile(KAnalyticsUploader::RejectedFileName);
    ASSERT_TRUE(rejected);
    ASSERT_EQ(rejected->sessions.size(), 1u);
    EXPECT_NE(Json::ToJson(*rejected).find("poison 17"), std::string::npos);
    EXPECT_TRUE(log.Contains(LogType::Error, "KT: The server refused"));
}

// A session with texts the server would refuse never reaches an upload; the file as
// it was is kept beside it.
TEST_F(AnalyticsUploadTest, ASessionPastTheLimitsIsRefusedWhenTheFileIsRead) {
    KAnalyticsData data;
    KSession good, huge;
    good.device_id = "a";
    huge.device_id = std::string(10 * 1000 * 1000, 'x');
    data.sessions = {good, huge};
    const std::string text = Json::ToJson(data);
    ASSERT_TRUE(Files::WriteAllText(KAnalyticsDataController::CompletePath(), text));
    auto read = KAnalyticsDataController::LoadJSONFile(KAnalyticsDataController::CompleteFileName);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sessions.size(), 1u);
    EXPECT_EQ(read->sessions[0].device_id, "a");
    EXPECT_TRUE(log.Contains(LogType::Error, "a device_id of 10000000 bytes"));
    EXPECT_LT(Files::ReadAllText(KAnalyticsDataController::CompletePath())->size(), 1000u);
    int aside = 0;
    for (const auto& f : Files::ListFiles(Application::persistentDataPath()))
        if (Path::GetFileName(f).rfind(KAnalyticsDataController::CompleteFileName + ".corrupt-", 0) == 0)
            aside += Files::ReadAllText(f) == text;
    EXPECT_EQ(aside, 1);
}

}  // namespace
