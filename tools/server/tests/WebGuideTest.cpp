// The guide for phone browsers served at "/": the right types, the precompressed
// copy for a browser that takes gzip, long caching only for hashed names, the
// headers the program's threads need, and nothing outside the folder.
#include <fstream>

#include "ServerFixture.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// Fills a small folder with a page, a script, a hashed program with its .gz copy and a hashed data
// file, starts the server on it and checks over HTTP what comes back. A file placed beside the
// folder serves as bait for the paths that try to climb out. The bodies are short marker texts, so
// a test can tell from the bytes alone which file was sent.
class WebGuide : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        web = data.path + "/web";
        fs::create_directories(web);
        Put("index.html", "<!doctype html><title>guide</title>");
        Put("sw.js", "self.addEventListener('fetch', () => {});");
        // The length is given because the bytes start with a zero, where a plain C string would
        // end.
        Put("quillmoor-guide.0123456789ab.wasm", std::string("\0asm\1\0\0\0", 8));
        // Not real gzip data, so a client that unpacks answers by itself would fail on it; the
        // tests that ask for this copy turn that off.
        Put("quillmoor-guide.0123456789ab.wasm.gz", "GZIPPED");
        Put("content.abcdefabcdef.data", "exhibition");
        // One level above the served folder, exactly where "/../secret.txt" would lead.
        std::ofstream(data.path + "/secret.txt") << "outside the folder";
        Start({"--web", web});
    }
    void Put(const std::string& name, const std::string& bytes) { std::ofstream(web + "/" + name, std::ios::binary) << bytes; }
    std::string web;
};

// A name with a hash can be kept for a year (31536000 seconds are 365 days), as new content gets a
// new name. The fixed names must be asked for again, or a browser would stay on an old page.
// Browsers allow shared memory between threads only with both Cross-Origin headers.
TEST_P(WebGuide, EachFileComesWithItsTypeAndCaching) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
        const char* body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>guide</title>"},
        {"/index.html", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>guide</title>"},
        {"/sw.js", "text/javascript; charset=utf-8", "no-cache", "self.addEventListener('fetch', () => {});"},
        {"/content.abcdefabcdef.data", "application/octet-stream", "public, max-age=31536000, immutable", "exhibition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = Client().Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache);
        EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
        EXPECT_EQ(res->body, c.body);
    }
}

TEST_P(WebGuide, TheProgramIsSentPrecompressedOnlyToABrowserThatTakesIt) {
    const std::string name = "/quillmoor-guide.0123456789ab.wasm";
    auto plain = Client().Get(name);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(plain->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(plain->body, std::string("\0asm\1\0\0\0", 8));
    // The second value prefers br and takes gzip only as second best, which still has to select
    // the .gz copy.
    for (const char* accept : {"gzip, deflate, br", "br;q=1.0, gzip;q=0.8"}) {
        SCOPED_TRACE(accept);
        httplib::Client c = Client();
        c.set_decompress(false);
        auto gz = c.Get(name, {{"Accept-Encoding", accept}});
        ASSERT_TRUE(gz);
        EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
        // Tells caches to keep the two forms apart, so a browser without gzip is not handed the
        // packed one.
        EXPECT_EQ(gz->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(gz->body, "GZIPPED");
    }
    httplib::Client c = Client();
    c.set_decompress(false);
    // "q=0" means not acceptable: the word gzip appears in the header, yet the packed copy must
    // not be sent, so a plain text search would be wrong.
    auto refused = c.Get(name, {{"Accept-Encoding", "gzip;q=0, br"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->get_header_value("Content-Encoding"), "");
}

TEST_P(WebGuide, NothingOutsideTheFolderOrOfAnotherKindIsServed) {
    // The climb is tried plainly, with encoded dots and with an encoded slash, since decoding may
    // come after a check. The .gz file exists, but is not an address of its own.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/.hidden.js", "/missing.js",
                             "/quillmoor-guide.0123456789ab.wasm.gz", "/secret.txt"}) {
        SCOPED_TRACE(path);
        auto res = Client().Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("outside the folder"), std::string::npos);
    }
    // The server's own addresses stay its own.
    auto check = Client().Get("/api/network-check");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
}

// The files come from the folder, not the database: SQLite alone.
INSTANTIATE_TEST_SUITE_P(, WebGuide, ::testing::Values(Backend::SQLite), ParamName);

}  // namespace
}  // namespace servertest
