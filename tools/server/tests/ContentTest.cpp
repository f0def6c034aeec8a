// The content the guides download (manifest and files) and the file upload.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "tools/server/Text.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test lays out contentDir with Put and Touch where it needs guide files, starts the server,
// then asks it over HTTP and checks the answers, the log or the stored rows. Files go in before
// the start because some checks read what the server logs about misplaced ones. GetParam() tells
// which database backend the run uses.
class Content : public ServerTest {
protected:
    void Put(const std::string& rel, const std::string& bytes) {
        fs::path p = fs::path(contentDir) / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before Touch sets the time; a later write would move the time again. Opening also
        // truncates, so a second Put replaces the file, as the bundle test needs.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A known change time, so updated_at can be checked exactly.
    void Touch(const std::string& rel, std::time_t when) {
        // The epoch of the file clock is up to the implementation, so the Unix time is converted
        // with from_sys rather than used as a count.
        auto at = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when));
        fs::last_write_time(fs::path(contentDir) / rel, at);
    }
    // Sends one multipart form to the upload route. The result converts to false when no answer
    // came at all, so tests check it before they read the status.
    httplib::Result Upload(const httplib::MultipartFormDataItems& items, const std::string& key = {}) {
        httplib::Headers headers;
        // An empty key means no header, which is a different request from one with an empty
        // Idempotency-Key.
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return Client().Post("/api/upload", headers, items);
    }
    // The data folder is where bodies wait, whichever database stores them.
    void StartWithStorage(std::vector<std::string> extra = {}) {
        // OpenStorageFiles and StorageNames look in data.path, so the PostgreSQL run has to be
        // pointed at that folder too. The option goes in front of whatever the test passes.
        if (GetParam() == Backend::PostgreSQL) extra.insert(extra.begin(), {"--data", data.path});
        Start(extra);
    }
    // Files the server holds open in the data folder, and their sizes (a file
    // with no name any more is still reached through its descriptor).
    std::vector<off_t> OpenStorageFiles() const {
        std::vector<off_t> sizes;
        const fs::path fds = "/proc/" + std::to_string(server->pid()) + "/fd";
        std::error_code ec;
        // With an error code the iterator starts out empty, instead of throwing, when the
        // descriptor folder cannot be opened.
        for (const auto& e : fs::directory_iterator(fds, ec)) {
            std::error_code lec;
            // The server keeps running during the walk, so a descriptor listed a moment ago may be
            // closed by now; the failed read sets lec and the entry is skipped.
            std::string target = fs::read_symlink(e.path(), lec).string();
            // The added slash keeps a neighbour folder out whose name only begins the same:
            // "/tmp/ab/x" does not match "/tmp/a/". The link of a deleted file still begins with
            // its old folder, so it passes.
            if (lec || target.rfind(data.path + "/", 0) != 0) continue;
            // Matching a part of the name also leaves out files that add a suffix to quillmoor.db,
            // so the database does not count as a waiting body.
            if (target.find("quillmoor.db") != std::string::npos) continue;
            struct stat st{};
            // stat goes through the descriptor link to the open file itself, so the size is the
            // current one even after the name is gone. Anything but a regular file is left out.
            if (::stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes.push_back(st.st_size);
        }
        return sizes;
    }
    // Full paths of files and folders at every depth. Taken before and after an upload, two equal
    // sets show that no name was added or lost.
    std::set<std::string> StorageNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(data.path)) names.insert(e.path().string());
        return names;
    }
};

// The server's peak resident memory so far, from /proc.
size_t PeakResident(int pid) {
    // VmHWM is a high-water mark: memory that was freed before this is read still shows in it, so
    // one reading after the uploads covers them all.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The line gives the number in kB, after six characters of label. stoull skips the blanks
    // before the number and stops at the unit: "VmHWM:  5120 kB" gives 5120 * 1024 = 5242880
    // bytes. Without such a line the result is 0.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Bytes that look like a file: no boundary in them by chance.
std::string FileBytes(size_t size, unsigned seed) {
    // The bytes depend on size and seed alone, so a test can make the same file again and compare.
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        // With seed 0, x starts at 1, becomes 1015568748, and the first byte is 60.
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A form with one file part, for the tests that write to the socket themselves. The boundary "b"
// must stay the one UploadHead announces.
std::string UploadBody(const std::string& file) {
    return "--b\r\nContent-Disposition: form-data; name=\"data_file\"; filename=\"big.bin\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" + file + "\r\n--b--\r\n";
}

// The length is that of the whole body, part headers and closing boundary included. A caller may
// announce more than it sends, which is how an upload is cut short. Connection: close lets the
// reader take everything up to the end of the connection as the answer.
std::string UploadHead(size_t length) {
    return "POST /api/upload HTTP/1.1\r\nHost: h\r\nConnection: close\r\n"
           "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST_P(Content, TheManifestListsTheProjectsFilesFromTheFolder) {
    Put("7/videos/intro.mp4", "MP4 bytes");
    // The length is given because the bytes hold a zero, where a plain C string would end. These
    // six bytes are the "size":6 expected below.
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
    // The answer is compared as text, so key order and number form count too. images/map.png comes
    // first although "intro.mp4" is the smaller filename: the order agrees with filepath. The dot
    // file, the loose file and the one too deep are absent.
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
    // A well-formed number with no such project is 404. A word, a missing number and one too large
    // for 32 bits are 400.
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
    // The cast keeps the low byte of i * 7, so i = 37 gives 259 and then 3. As 7 is odd, every
    // byte value occurs, zero and line ends among them, and a transfer that treats the file as
    // text would show.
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
    // EXPECT_TRUE on the comparison reports a mismatch without printing both bodies of 300000
    // bytes.
    EXPECT_TRUE(res->body == bytes);

    // Besides a missing file, these try dot files and dot folders, parent folders with escaped
    // slashes or escaped dots, a project number used as a folder, and backslashes. All get the
    // same 404.
    for (const char* path : {"/api/videos/missing.mp4", "/api/images/.secret.png", "/api/.staff/notes.txt",
                             "/api/..%2F..%2Foutside.txt", "/api/videos/..%2F..%2F..%2Foutside.txt",
                             "/api/%2E%2E/outside.txt", "/api/videos/%2E%2E", "/api/7/videos",
                             "/api/videos%2Fintro.mp4/x", "/api/..\\..\\outside.txt/x"}) {
        SCOPED_TRACE(path);
        auto r = Client().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << r->body;
        // The text searched for is the start of what outside.txt holds, so a leak is caught
        // whatever the status says.
        EXPECT_EQ(r->body.find("outside the content"), std::string::npos);
    }
}

TEST_P(Content, AFolderNameInTwoProjectsIsServedByNeither) {
    Put("7/videos/a.mp4", "seven");
    Put("8/videos/a.mp4", "eight");
    Put("8/docs/b.txt", "eight's own");
    Start();
    // A download path names no project, so "videos" in both 7 and 8 has no single meaning. Neither
    // copy is served, while docs, which only project 8 has, still is.
    EXPECT_EQ(Client().Get("/api/videos/a.mp4")->status, 404);
    EXPECT_EQ(Client().Get("/api/docs/b.txt")->body, "eight's own");
    // The shared folder leaves the manifest as well, since a listed file must be one that can be
    // fetched. Project 7 still exists, so it gets an empty list and not a 404.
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
    // This link has the name of a newer bundle than exhibition-1.zip. If it were counted, the
    // manifest would offer version 2.
    fs::create_symlink(fs::path(data.path) / "secret.txt", fs::path(contentDir) / "7/exhibition-2.zip");
    // Here the folder itself is the link, so a.txt is an ordinary file and only its resolved path
    // shows that it lies outside.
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
    // Version 1 is the only real file among the bundles, so the link named version 2 was passed
    // over when the highest was chosen.
    EXPECT_EQ(json::parse(manifest->body)["version"], 1) << manifest->body;
    EXPECT_EQ(Client().Get("/api/upload/get-project/7")->body.find("shadow"), std::string::npos);
}

TEST_P(Content, AnUploadIsStoredWithItsFields) {
    Start({"--max-upload-mb", "1"});
    // Twelve counts the eleven bytes written out and the literal's own closing zero. The file thus
    // has a zero inside and one at its end, and both must survive storage.
    std::string bytes("KPD\0\xff\x01 data", 12);
    // Each item is name, content, file name and content type. An item with an empty file name is
    // sent as a plain field, so only data_file goes out as a file.
    auto res = Upload({{"data_file", bytes, "data_file", "multipart/form"},
                       {"filename", "KPD", "", ""},
                       {"project_id", "999", "", ""},
                       {"filetype", "vessa-.kpd", "", ""}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    json body = json::parse(res->body);
    EXPECT_EQ(body["size"], bytes.size());
    // The row is looked up by the id from the answer, which checks that the id given to the client
    // is the stored one.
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
    // The newest id comes first, so this is the upload just made. A field that was not sent is
    // stored as NULL, not as an empty text.
    EXPECT_TRUE(Query("SELECT filename FROM uploads ORDER BY id DESC").at(0).IsNull(0));
}

// The client's library picks a new boundary for each send: a repeat is known by
// its parts, and the same key with another file is refused.
TEST_P(Content, AnUploadSentAgainWithItsKeyIsStoredOnce) {
    Start();
    httplib::MultipartFormDataItems form = {{"data_file", FileBytes(3u << 20, 3), "data_file", "multipart/form"},
                                            {"filename", "KPD", "", ""}};
    auto first = Upload(form, "upload-1");
    // The boundary differs from the first send, so the raw bodies are not equal, and a comparison
    // of whole bodies would take this for another upload.
    auto again = Upload(form, "upload-1");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 201) << first->body;
    // An equal body means the same id as well, so the repeat got the first answer and not a new
    // row.
    EXPECT_EQ(again->body, first->body);
    // Flips one bit of a 3 MiB file: same size, same fields, other content.
    form[0].content[100] ^= 1;
    auto other = Upload(form, "upload-1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 422) << other->body;
    form[1].content = "KPE";
    // A second flip restores the byte, so the file equals the first one again and the changed
    // "filename" alone must cause the 422.
    form[0].content[100] ^= 1;
    EXPECT_EQ(Upload(form, "upload-1")->status, 422);
    EXPECT_EQ(Count("uploads"), 1);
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
    // The reason is checked beside the status because four of these cases share 400, and a form
    // refused for the wrong cause would otherwise pass. The last file is 1048577 bytes, one more
    // than the 1 MiB set at the start.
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

// Each upload goes to disk as it comes, so many at once do not add up in memory.
TEST_P(Content, SixteenLargeUploadsAtOnceKeepTheServerSmall) {
    StartWithStorage();
    constexpr int kUploads = 16;
    // 24 MiB, or 25165824 bytes. All sender threads share the one body and only read it.
    const std::string file = FileBytes(24u << 20, 1);
    const std::string body = UploadBody(file);
    // Read before the first upload, so that the limit below is on the growth and not on what the
    // server needs anyway.
    const size_t before = PeakResident(server->pid());
    // Sized in advance, so each thread writes to its own element and no lock is needed; growing
    // the vector from the threads would be a race.
    std::vector<std::string> answers(kUploads);
    std::vector<std::thread> senders;
    for (int i = 0; i < kUploads; ++i)
        senders.emplace_back([&, i] {
            // One address each: an address may send only two of the largest at once.
            int fd = Connect(server->port(), 2 + i);
            // The copy made by joining head and body is in the test's own process and does not
            // count in the peak, which is read for the server's pid.
            Send(fd, UploadHead(body.size()) + body);
            answers[i] = ReadAll(fd, std::chrono::seconds(120));
            ::close(fd);
        });
    for (auto& t : senders) t.join();
    // Read only after all threads are joined, and asserted here because a failed ASSERT ends just
    // the function it stands in.
    for (const std::string& a : answers) {
        ASSERT_EQ(StatusOf(a), 201) << a.substr(0, 400);
        EXPECT_NE(a.find(qmserver::Sha256Hex(file)), std::string::npos) << a;
    }
    const size_t peak = PeakResident(server->pid());
    // Sixteen files of 24 MiB are 384 MiB, and an eighth of that is 48 MiB. The server may grow by
    // less than the size of two of the files.
    EXPECT_LT(peak, before + (kUploads * file.size()) / 8)
        << "peak " << (peak >> 20) << " MiB, " << (before >> 20) << " MiB before, "
        << ((kUploads * file.size()) >> 20) << " MiB uploaded";
    auto rows = Query("SELECT size, sha256, content FROM uploads ORDER BY id DESC LIMIT 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Int(0), static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(rows[0].Text(1), qmserver::Sha256Hex(file));
    EXPECT_TRUE(rows[0].Text(2) == file);
    EXPECT_EQ(Count("uploads"), kUploads);
}

TEST_P(Content, ACutUploadLeavesNoFileBehind) {
    StartWithStorage();
    const std::string body = UploadBody(FileBytes(24u << 20, 2));
    // Taken before the upload starts, so whatever it adds to the folder and leaves there shows as
    // a difference.
    const auto names = StorageNames();
    int fd = Connect(server->port());
    // The head announces the full body but only the first 8 MiB follow, so the server has to keep
    // waiting for the rest.
    Send(fd, UploadHead(body.size()) + body.substr(0, 8u << 20));
    // While it comes, what came is on disk.
    auto waitFor = [&](auto done) {
        // Looks up to 200 times, 50 ms apart, so a state that never comes costs about ten seconds.
        // The condition is asked once more for the result, which also covers the last pause.
        for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    EXPECT_TRUE(waitFor([&] {
        auto open = OpenStorageFiles();
        // The 8388608 bytes include the part's own headers, so the exact size shows the body lying
        // on disk as it came, before it is taken apart.
        return open.size() == 1 && open[0] == static_cast<off_t>(8u << 20);
    })) << OpenStorageFiles().size() << " files open in the data folder";
    ::close(fd);
    // The server learns of the closed connection in its own time, so this waits for it before the
    // names and rows are compared.
    EXPECT_TRUE(waitFor([&] { return OpenStorageFiles().empty(); }));
    EXPECT_EQ(StorageNames(), names);
    EXPECT_EQ(Count("uploads"), 0);
    // The server took the next one whole.
    auto res = Upload({{"data_file", "after", "data_file", "multipart/form"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
}

TEST_P(Content, TheExhibitionBundleIsPublishedWithItsVersionAndHash) {
    // Ten against two tells numeric order from text order, in which "10" would come before "2".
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
    // The last three name real files by the wrong route: a video, project 8's bundle through an
    // escaped slash, and project 7's bundle asked of project 8.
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

// A TEST_P body runs only for the parameters its suite is given; this gives Content its backends.
SERVER_BACKENDS(Content);

}  // namespace
}  // namespace servertest
