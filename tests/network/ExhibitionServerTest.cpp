/*
 * Runs the toolkit's requests against a real exhibition server started for the test, in the order
 * network check, manifest, file download, feedback and upload. The answers of the first four steps
 * gather in one list, so later steps rely on the positions of earlier ones, and the download takes
 * its path from the manifest just read. At the end the server's own log is searched for the
 * matching request lines.
 */
#include <cstdio>
#include <regex>

#include "ExhibitionServer.h"
#include "NetFixture.h"
#include "platform/core/Files.h"
#include "toolkit/network/KNetwork.h"

using namespace net_testing;
using testing_support::ExhibitionServer;
using Kest::DownloadStatus;
using Kest::KNetwork;

namespace {

// The parts of the project listing that the test reads. Fields names each JSON key beside its
// member, and FromJson fills the struct through it.
struct Manifest {
    struct File {
        std::string filename, filepath, filetype, updated_at;
        int32_t project_id = 0;
        template <class F> void Fields(F& f) {
            f("filename", filename);
            f("filepath", filepath);
            f("filetype", filetype);
            f("project_id", project_id);
            f("updated_at", updated_at);
        }
    };
    std::vector<File> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

// The guide's requests, as the toolkit sends them, against the server the museum runs.
class ExhibitionServerTest : public NetTest {
protected:
    void SetUp() override {
        // The content must lie on disk before the server starts on this folder. Project 7 holds
        // one file, which is why the manifest is expected to have one entry.
        ASSERT_TRUE(platform::Files::CreateDirectories(serverData.path + "/content/7/panels"));
        ASSERT_TRUE(platform::Files::WriteAllText(serverData.path + "/content/7/panels/p1.png", std::string(2000, 'p')));
        server = std::make_unique<ExhibitionServer>(serverData.path);
        // Asked before the address: without the program the test is skipped, while a server that
        // was built but gave no address is a failure, shown with its log.
        if (!server->built()) GTEST_SKIP() << "quillmoor-server is not built";
        ASSERT_FALSE(server->base().empty()) << server->Log();
    }
    std::string Api(const std::string& path) const { return server->base() + "/api/" + path; }

    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // that uses it.
    testing_support::TempDir serverData;
    std::unique_ptr<ExhibitionServer> server;
};

TEST_F(ExhibitionServerTest, CheckManifestDownloadFeedbackAndUpload) {
    KNetwork network(host);
    std::vector<std::pair<std::string, DownloadStatus>> got;
    auto collect = [&](const std::string& t, DownloadStatus s) { got.emplace_back(t, s); };
    // Takes the total number of answers so far, not the number still to come.
    auto next = [&](size_t n) { return StepUntil([&] { return got.size() >= n; }); };

    network.TestNetwork(Api("network-check"), collect, 2);
    ASSERT_TRUE(next(1));
    EXPECT_EQ(got[0].second, DownloadStatus::TEST_SUCCESS) << got[0].first;

    network.GetJSON<Manifest>(Api("upload/get-project/7"), collect);
    ASSERT_TRUE(next(2));
    ASSERT_EQ(got[1].second, DownloadStatus::REMOTE_SUCCESS);
    auto manifest = platform::Json::FromJson<Manifest>(got[1].first);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->data.size(), 1u);
    EXPECT_EQ(manifest->data[0].filepath, "panels/p1.png");

    // The same path serves twice: after /api/ in the address and as the local target below the
    // save location.
    network.GetDataFile(Api(manifest->data[0].filepath), manifest->data[0].filepath, collect, nullptr);
    ASSERT_TRUE(next(3));
    ASSERT_EQ(got[2].second, DownloadStatus::REMOTE_SUCCESS) << got[2].first;
    EXPECT_EQ(platform::Files::ReadAllText(got[2].first), std::string(2000, 'p'));

    // The same submission twice under one key: both answered, stored once.
    for (int i = 0; i < 2; ++i) {
        // Built anew in each pass, because Post takes the form by move.
        platform::HttpForm form;
        form.AddField("payload", R"({"data":[{"id":0,"question":"Did you enjoy it?","answer":"Yes & more"}],"data_source":"guide"})");
        form.AddField("data-source", "guide");
        auto www = platform::HttpRequest::Post(Api("feedback"), std::move(form));
        www->SetRequestHeader("Idempotency-Key", "net-test-1");
        host->StartCoroutine(KNetwork::PostSingle(www, collect, nullptr));
        // Three answers came before, so pass 0 waits for the fourth, at index 3, and pass 1 for
        // the fifth, at index 4.
        ASSERT_TRUE(next(4 + i));
        EXPECT_EQ(got[3 + i].second, DownloadStatus::REMOTE_SUCCESS) << got[3 + i].first;
    }
    EXPECT_EQ(got[3].first, got[4].first) << "a repeat gets the first answer";

    // Written to the app's data folder, since UploadData is given just the file name.
    ASSERT_TRUE(platform::Files::WriteAllText(data.File("map.kpd"), "kpd bytes"));
    std::vector<std::string> results;
    network.UploadData(Api(""), "map.kpd", [&](const std::string& r) { results.push_back(r); }, "KPD", false);
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results[0], "Upload Complete: map.kpd");

    // Both kinds of POST are logged with 201, the reads with 200. The opening quote in each
    // pattern ties the match to the start of the request text.
    for (const char* line : {"\"GET /api/network-check\" 200", "\"GET /api/upload/get-project/7\" 200",
                             "\"GET /api/panels/p1.png\" 200", "\"POST /api/feedback\" 201", "\"POST /api/upload\" 201"}) {
        std::string log = server->LogWith(line);
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

}  // namespace
