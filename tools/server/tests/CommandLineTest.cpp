// The program's command line, as staff and the service unit use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ServerHarness.h"
#include "tools/server/Text.h"

namespace servertest {
namespace {

// Help that was asked for is no error: the code is 0 and the text is looked for in out, while the
// refusals below are looked for in err. The list is kept by hand, so a new option has to be added
// here to be checked.
TEST(CommandLine, HelpNamesEveryOption) {
    Outcome r = RunProgram({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--port", "--bind", "--data", "--database", "--content", "--cert", "--key",
                               "--max-upload-mb", "export feedback", "export analytics", "--csv"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// A wrong command line must end with code 2 and a message naming the fault. Where a case passes
// --data, the folder is a real one, so the argument under test is what is wrong; 70000, for
// example, is past 65535, the highest TCP port.
TEST(CommandLine, BadUsageSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    TempDir dir;
    const std::vector<Case> cases = {
        {{}, "--data DIR (SQLite) or --database"},
        {{"--data", dir.path, "--port", "70000"}, "bad value '70000' for --port"},
        {{"--data", dir.path, "--port"}, "--port needs a value"},
        {{"--data", dir.path, "--nope"}, "unknown option '--nope'"},
        {{"--database", "mysql://x"}, "postgresql:// URL"},
        {{"--data", dir.path, "--cert", "c.pem"}, "both --cert and --key"},
        {{"export", "feedback", "--data", dir.path}, "add --csv"},
        {{"export", "visitors", "--csv", "--data", dir.path}, "nothing called 'visitors'"},
        {{"serve-now", "--data", dir.path}, "unknown command 'serve-now'"},
    };
    for (const Case& c : cases) {
        // RunProgram gets the arguments as a list; this joined copy only serves the trace, so that
        // a failed check says which command line it came from.
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Outcome r = RunProgram(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The same unchanged folder is published twice and must still get versions 1 and 2. A server is
// then started on the same data folder to check that it hands out the second zip with the hash
// that the command printed.
TEST(CommandLine, PublishingAnExhibitionPacksItAsTheNextVersion) {
    namespace fs = std::filesystem;
    TempDir data, exhibition;
    // The command insists on a Trails/ folder, as the last case of this test shows.
    fs::create_directories(exhibition.path + "/Trails");
    std::ofstream(exhibition.path + "/Trails/AV9.json") << "{\"trailName\": \"Audio Trail\"}";
    fs::create_directories(exhibition.path + "/.git");
    std::ofstream(exhibition.path + "/.git/config") << "staff's own";
    // The link is named like a trail file but points outside the exhibition, so a packer that
    // followed links would put a foreign file into the bundle.
    fs::create_symlink("/etc/passwd", exhibition.path + "/Trails/link.json");

    Outcome first = RunProgram({"publish-exhibition", exhibition.path, "--project", "7", "--data", data.path});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("published version 1 of project 7"), std::string::npos) << first.out;
    Outcome second = RunProgram({"publish-exhibition", exhibition.path, "--project", "7", "--data", data.path});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("published version 2 of project 7:"), std::string::npos) << second.out;
    // Only finished zips are there; nothing is left under a temporary name.
    std::vector<std::string> names;
    // No --content is given, so the zips are expected in content/7 inside the data folder. A
    // directory iterator promises no order, hence the sort before the comparison.
    for (const auto& e : fs::directory_iterator(data.path + "/content/7")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"exhibition-1.zip", "exhibition-2.zip"}));

    ServerProcess server({"--data", data.path});
    ASSERT_TRUE(server.started()) << server.Log();
    httplib::Client client("127.0.0.1", server.port());
    auto manifest = client.Get("/api/exhibition/7/manifest");
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->status, 200) << manifest->body;
    auto m = nlohmann::json::parse(manifest->body);
    EXPECT_EQ(m["version"], 2);
    // filepath is relative to /api/, so a client can append it as it stands.
    auto zip = client.Get("/api/" + m["filepath"].get<std::string>());
    ASSERT_TRUE(zip);
    // Three hashes have to agree: the one in the manifest, one computed here over the downloaded
    // bytes, and the one in the output of the second publish.
    EXPECT_EQ(m["sha256"], qmserver::Sha256Hex(zip->body));
    EXPECT_NE(second.out.find(m["sha256"].get<std::string>()), std::string::npos);
    // The trail text is in it; the hidden folder and the link are not.
    EXPECT_NE(zip->body.find("Trails/AV9.json"), std::string::npos);
    // A zip keeps its entry names as plain bytes even when the contents are compressed, so
    // searching the raw body tells which files were packed.
    EXPECT_EQ(zip->body.find(".git"), std::string::npos);
    EXPECT_EQ(zip->body.find("link.json"), std::string::npos);

    // Code 2 is for a command line that cannot be used, code 1 for a complete one whose folder is
    // unfit. The last case passes the data folder itself, which holds content/ but no Trails/.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {{"publish-exhibition", exhibition.path, "--data", data.path}, 2, "needs --project"},
             {{"publish-exhibition", "--project", "7", "--data", data.path}, 2, "takes the exhibition's content folder"},
             {{"publish-exhibition", exhibition.path, "--project", "7"}, 2, "which content folder"},
             {{"publish-exhibition", data.path + "/nowhere", "--project", "7", "--data", data.path}, 1, "no folder"},
             {{"publish-exhibition", data.path, "--project", "7", "--data", data.path}, 1, "no Trails/ folder"}}) {
        SCOPED_TRACE(c.message);
        Outcome r = RunProgram(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The command line is complete, so the code is 1 and not 2: the folder exists but holds nothing to
// export.
TEST(CommandLine, ExportOfAnEmptyFolderFailsPlainly) {
    TempDir dir;
    Outcome r = RunProgram({"export", "feedback", "--csv", "--data", dir.path});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no data in " + dir.path), std::string::npos) << r.err;
}

TEST(CommandLine, APortInUseIsReportedAndTheProgramEnds) {
    TempDir a, b;
    ServerProcess first({"--data", a.path});
    ASSERT_TRUE(first.started()) << first.Log();
    Outcome r = RunProgram({"--data", b.path, "--port", std::to_string(first.port())});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << r.err;
}

// A content folder that does not exist is no reason to refuse to start: the server has to come up
// and name the path in its log.
TEST(CommandLine, AMissingContentFolderIsNamedAtStart) {
    TempDir dir;
    ServerProcess server({"--data", dir.path, "--content", dir.path + "/nowhere"});
    ASSERT_TRUE(server.started()) << server.Log();
    EXPECT_NE(server.Log().find("content: no folder " + dir.path + "/nowhere"), std::string::npos) << server.Log();
}

TEST(CommandLine, StopsOnSigtermAndLogsOneLinePerRequest) {
    TempDir dir;
    ServerProcess server({"--data", dir.path});
    ASSERT_TRUE(server.started()) << server.Log();
    httplib::Client client("127.0.0.1", server.port());
    for (const char* path : {"/api/network-check", "/api/nothing-here", "/api/network-check"}) client.Get(path);
    // The stop comes before the log is read, as the "stopped" line is among the things checked.
    EXPECT_EQ(server.Stop(), 0);
    std::string log = server.Log();
    size_t requests = 0;
    // Moving on by one after a match keeps find from returning the same place again. One of the
    // three requests is answered 404, so the count also shows that refused addresses are logged.
    for (size_t at = 0; (at = log.find(" \"GET /api/", at)) != std::string::npos; ++at) ++requests;
    EXPECT_EQ(requests, 3u) << log;
    EXPECT_NE(log.find("\"GET /api/nothing-here\" 404"), std::string::npos) << log;
    EXPECT_NE(log.find("quillmoor-server: stopped"), std::string::npos) << log;
}

// A known address asked with the wrong method must give 405 and not 404, and name the right method
// both in the Allow header and in the body.
TEST(Routes, AnAddressAskedTheWrongWaySaysWhichWayIsRight) {
    TempDir dir;
    ServerProcess server({"--data", dir.path});
    ASSERT_TRUE(server.started()) << server.Log();
    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        const char* method;
        const char* path;
        const char* allowed;
    };
    for (const Case& c : {Case{"GET", "/api/feedback", "POST"}, Case{"GET", "/api/analytics/upload-payload", "POST"},
                          Case{"GET", "/api/upload", "POST"}, Case{"POST", "/api/network-check", "GET"},
                          Case{"DELETE", "/api/upload/get-project/7", "GET"}}) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // A method in the table other than GET and POST is sent as DELETE, so a case for a further
        // method needs a branch here.
        httplib::Result res = std::string(c.method) == "GET"    ? client.Get(c.path)
                              : std::string(c.method) == "POST" ? client.Post(c.path, "", "text/plain")
                                                                : client.Delete(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 405);
        EXPECT_EQ(res->get_header_value("Allow"), c.allowed);
        EXPECT_NE(res->body.find(std::string("use ") + c.allowed), std::string::npos) << res->body;
    }
}

}  // namespace
}  // namespace servertest
