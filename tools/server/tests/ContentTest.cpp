// The content the guides download (manifest and files) and the file upload.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "ServerFixture.h"
#include "tools/server/Text.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Content : public ServerTest {
protected:
    void Put(const std::string& rel, const std::string& bytes) {
        fs::path p = fs::path(contentDir) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A known change time, so updated_at can be checked exactly.
    void Touch(const std::string& rel, std::time_t when) {
        auto at = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when));
        fs::last_write_time(fs::path(contentDir) / rel, at);
    }
    httplib::Result Upload(const httplib::MultipartFormDataItems& items, const std::string& key = {}) {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return Client().Post("/api/upload", headers, items);
    }
};

TEST_P(Content, TheManifestListsTheProjectsFilesFromTheFolder) {
    Put("7/videos/intro.mp4", "MP4 bytes");
    Put("7/images/map.png", std::string("\x89PNG\0\1", 6));
    Put("7/images/.map.png.part", "half copied");
    Put("7/loose.txt", "not in a folder");
    Put("7/images/deeper/x.png", "too deep");
    Put("8/docs/map.png", "another project");
    Touch("7/videos/intro.mp4", 1640442600);  // 2021-12-25 14:30:00 UTC
    Touch("7/images/map.png", 1766577600);    // 2025-12-24 12:00:00 UTC
    Start();

    auto res = Client().Get("/api/upload/get-project/7");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body,
              R"([{"filename":"map.png","filepath":"images/map.png","filetype":"image/png","project_id":7,)"
              R"("updated_at":"2025-12-24T12:00:00Z","size":6},)"
              R"({"filename":"intro.mp4","filepath":"videos/intro.mp4","filetype":"video/mp4","project_id":7,)"
              R"("updated_at":"2021-12-25T14:30:00Z","size":9}])");
    auto other = Client().Get("/api/upload/get-project/8");
    ASSERT_TRUE(other);
    EXPECT_EQ(json::parse(other->body).size(), 1u);
    // What staff put in the wrong place is named at start.
    std::string log = server->Log();
    EXPECT_NE(log.find("loose.txt: files go in a folder"), std::string::npos) << log;
    EXPECT_NE(log.find("deeper: folders inside a folder are not served"), std::string::npos) << log;

    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/api/upload/get-project/9", 404}, Case{"/api/upload/get-project/seven", 400},
                          Case{"/api/upload/get-project/99999999999", 400}, Case{"/api/upload/get-project/", 400}}) {
        SCOPED_TRACE(c.path);
        auto r = Client().Get(c.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
    }
}

TEST_P(Content, AFileIsServedByItsFilepathAndNothingElseIs) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    Put("7/videos/intro.mp4", bytes);
    Put("7/images/.secret.png", "hidden");
    Put("7/.staff/notes.txt", "hidden");
    std::ofstream(fs::path(data.path) / "outside.txt") << "outside the content folder";
    Start();

    auto res = Client().Get("/api/videos/intro.mp4");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(res->body.size(), bytes.size());
    EXPECT_TRUE(res->body == bytes);

    for (const char* path : {"/api/videos/missing.mp4", "/api/images/.secret.png", "/api/.staff/notes.txt",
                             "/api/..%2F..%2Foutside.txt", "/api/videos/..%2F..%2F..%2Foutside.txt",
                             "/api/%2E%2E/outside.txt", "/api/videos/%2E%2E", "/api/7/videos",
                             "/api/videos%2Fintro.mp4/x", "/api/..\\..\\outside.txt/x"}) {
        SCOPED_TRACE(path);
        auto r = Client().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << r->body;
        EXPECT_EQ(r->body.find("outside the content"), std::string::npos);
    }
}

TEST_P(Content, AFolderNameInTwoProjectsIsServedByNeither) {
    Put("7/videos/a.mp4", "seven");
    Put("8/videos/a.mp4", "eight");
    Put("8/docs/b.txt", "eight's own");
    Start();
    EXPECT_EQ(Client().Get("/api/videos/a.mp4")->status, 404);
    EXPECT_EQ(Client().Get("/api/docs/b.txt")->body, "eight's own");
    EXPECT_EQ(json::parse(Client().Get("/api/upload/get-project/7")->body).size(), 0u);
    EXPECT_NE(server->Log().find("folder 'videos' is in projects 7, 8"), std::string::npos) << server->Log();
}

TEST_P(Content, LinksOutOfTheContentFolderAreNotFollowed) {
    Put("7/videos/intro.mp4", "inside");
    Put("7/exhibition-1.zip", "bundle");
    std::ofstream(fs::path(data.path) / "secret.txt") << "outside the content folder";
    fs::create_directories(fs::path(data.path) / "elsewhere");
    std::ofstream(fs::path(data.path) / "elsewhere" / "a.txt") << "outside the content folder";
    fs::create_symlink(fs::path(data.path) / "secret.txt", fs::path(contentDir) / "7/videos/shadow.txt");
    fs::create_symlink(fs::path(data.path) / "secret.txt", fs::path(contentDir) / "7/exhibition-2.zip");
    fs::create_directory_symlink(fs::path(data.path) / "elsewhere", fs::path(contentDir) / "7/linked");
    // A link that stays inside the folder is served as its file.
    fs::create_symlink(fs::path(contentDir) / "7/videos/intro.mp4", fs::path(contentDir) / "7/videos/again.mp4");
    Start();
    for (const char* path : {"/api/videos/shadow.txt", "/api/linked/a.txt", "/api/exhibition/7/exhibition-2.zip"}) {
        SCOPED_TRACE(path);
        auto r = Client().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->body.find("outside the content"), std::string::npos);
    }
    EXPECT_EQ(Client().Get("/api/videos/again.mp4")->body, "inside");
    auto manifest = Client().Get("/api/exhibition/7/manifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(json::parse(manifest->body)["version"], 1) << manifest->body;
    EXPECT_EQ(Client().Get("/api/upload/get-project/7")->body.find("shadow"), std::string::npos);
}

TEST_P(Content, AnUploadIsStoredWithItsFields) {
    Start({"--max-upload-mb", "1"});
    std::string bytes("KPD\0\xff\x01 data", 12);
    auto res = Upload({{"data_file", bytes, "data_file", "multipart/form"},
                       {"filename", "KPD", "", ""},
                       {"project_id", "999", "", ""},
                       {"filetype", "vessa-.kpd", "", ""}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    json body = json::parse(res->body);
    EXPECT_EQ(body["size"], bytes.size());
    auto rows = Query("SELECT filename, project_id, filetype, size, sha256, content FROM uploads WHERE id = ?",
                      {body["id"].get<std::int64_t>()});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(0), "KPD");
    EXPECT_EQ(rows[0].Int(1), 999);
    EXPECT_EQ(rows[0].Text(2), "vessa-.kpd");
    EXPECT_EQ(rows[0].Int(3), 12);
    EXPECT_EQ(rows[0].Text(4), body["sha256"]);
    EXPECT_TRUE(rows[0].Text(5) == bytes);

    // Only the file part: the other fields stay empty.
    auto bare = Upload({{"data_file", "x", "data_file", "multipart/form"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 201);
    EXPECT_TRUE(Query("SELECT filename FROM uploads ORDER BY id DESC").at(0).IsNull(0));
}

TEST_P(Content, RefusedUploadsStoreNothing) {
    Start({"--max-upload-mb", "1"});
    struct Case {
        const char* name;
        httplib::MultipartFormDataItems items;
        int status;
        const char* reason;
    };
    httplib::MultipartFormData file{"data_file", "bytes", "data_file", "multipart/form"};
    std::vector<Case> cases = {
        {"no file", {{"filename", "KPD", "", ""}}, 400, "no \"data_file\""},
        {"project id a word", {file, {"project_id", "nine", "", ""}}, 400, "\"project_id\""},
        {"file name too long", {file, {"filename", std::string(300, 'n'), "", ""}}, 400, "\"filename\""},
        {"file twice", {file, file}, 400, "more than once"},
        {"over the limit", {{"data_file", std::string(1024 * 1024 + 1, 'x'), "data_file", "multipart/form"}}, 413,
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = Upload(c.items);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_NE(json::parse(res->body)["message"].get<std::string>().find(c.reason), std::string::npos)
            << res->body;
    }
    auto plain = Client().Post("/api/upload", "data_file=x", "application/x-www-form-urlencoded");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 415);
    // A body cut before its closing boundary is not a file.
    std::string cut = "--xyz\r\nContent-Disposition: form-data; name=\"data_file\"; filename=\"a\"\r\n\r\nabc\r\n";
    for (const std::string& body : {std::string("garbage"), cut}) {
        auto res = Client().Post("/api/upload", body, "multipart/form-data; boundary=xyz");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
    }
    EXPECT_EQ(Count("uploads"), 0);
}

TEST_P(Content, TheExhibitionBundleIsPublishedWithItsVersionAndHash) {
    const std::string v2 = "PK\x03\x04 version two", v10 = "PK\x03\x04 version ten";
    Put("7/exhibition-2.zip", v2);
    Put("7/exhibition-10.zip", v10);
    Put("7/exhibition-010.zip", "a leading zero is not a version");
    Put("7/exhibition-x.zip", "not a version");
    Put("7/videos/intro.mp4", "MP4 bytes");
    Put("8/exhibition-3.zip", "eight's");
    Touch("7/exhibition-10.zip", 1766577600);  // 2025-12-24 12:00:00 UTC
    Start();

    auto res = Client().Get("/api/exhibition/7/manifest");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // The highest version, hashed by the server itself.
    EXPECT_EQ(res->body, R"({"project_id":7,"version":10,"filepath":"exhibition/7/exhibition-10.zip","size":)" +
                             std::to_string(v10.size()) + R"(,"sha256":")" + qmserver::Sha256Hex(v10) +
                             R"(","updated_at":"2025-12-24T12:00:00Z"})");
    auto zip = Client().Get("/api/exhibition/7/exhibition-10.zip");
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body, v10);
    EXPECT_EQ(zip->get_header_value("Content-Type"), "application/zip");

    // A bundle changed in place is hashed again.
    Put("7/exhibition-10.zip", v2 + v2);
    Touch("7/exhibition-10.zip", 1766577700);
    EXPECT_EQ(json::parse(Client().Get("/api/exhibition/7/manifest")->body)["sha256"], qmserver::Sha256Hex(v2 + v2));

    // The bundle is no file of the extra-content list, and not a misplaced file either.
    auto list = json::parse(Client().Get("/api/upload/get-project/7")->body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["filepath"], "videos/intro.mp4");
    EXPECT_EQ(server->Log().find("exhibition-10.zip: files go in a folder"), std::string::npos) << server->Log();

    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/api/exhibition/9/manifest", 404}, Case{"/api/exhibition/seven/manifest", 400},
                          Case{"/api/exhibition/7/exhibition-x.zip", 404}, Case{"/api/exhibition/7/intro.mp4", 404},
                          Case{"/api/exhibition/7/..%2F8%2Fexhibition-3.zip", 404},
                          Case{"/api/exhibition/8/exhibition-2.zip", 404}}) {
        SCOPED_TRACE(c.path);
        auto r = Client().Get(c.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
    }
    EXPECT_EQ(Client().Post("/api/exhibition/7/manifest", "", "text/plain")->status, 405);
}

SERVER_BACKENDS(Content);

}  // namespace
}  // namespace servertest
