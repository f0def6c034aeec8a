/*
 * Checks that a text request made by path or file URL finishes on the next runtime step, whether
 * it succeeds or fails, and at once when there is no runtime. Address parsing is tested apart from
 * loading, through a table of addresses and the paths they should give. One test waits for a
 * request inside a frame task, which resumes in a later frame and writes its results through
 * pointers owned by the test.
 */
#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/services/net/TextLoader.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

class TextLoaderTest : public testing_support::RuntimeTest {
protected:
    testing_support::TempDir dir;
};

TEST_F(TextLoaderTest, AFileIsReadyOnTheNextFrame) {
    ASSERT_TRUE(Files::WriteAllText(dir.File("t.json"), "{\"a\":1}"));
    auto request = TextLoader::Load(dir.File("t.json"));
    EXPECT_FALSE(request->isDone());
    rt.Step();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->text(), "{\"a\":1}");
    EXPECT_EQ(request->error(), "");
}

struct AddressCase {
    const char* name;
    std::string address;  // "$" stands for the temporary folder
    std::optional<std::string> path;
};

class LocalPathTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LocalPathTest, NamesTheFile) {
    std::string error;
    auto path = TextLoader::LocalPath(GetParam().address, &error);
    EXPECT_EQ(path, GetParam().path);
    EXPECT_EQ(error.empty(), path.has_value());
}

// Escapes are decoded only in file URLs here: %20 becomes a space and %2B a plus sign. "%2" at the
// end lacks its second digit and %00 would put a NUL in the path, so both are refused. The case
// names become test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LocalPathTest,
    ::testing::Values(AddressCase{"PlainPath", "/data/a.json", "/data/a.json"},
                      AddressCase{"RelativePath", "content/a.json", "content/a.json"},
                      AddressCase{"FileUrl", "file:///data/a.json", "/data/a.json"},
                      AddressCase{"UpperCaseScheme", "FILE:///data/a.json", "/data/a.json"},
                      AddressCase{"Localhost", "file://localhost/data/a.json", "/data/a.json"},
                      AddressCase{"Escapes", "file:///data/my%20trail%2B.json", "/data/my trail+.json"},
                      AddressCase{"QueryDropped", "file:///data/a.json?v=2", "/data/a.json"},
                      AddressCase{"OtherHost", "file://server/data/a.json", std::nullopt},
                      AddressCase{"BrokenEscape", "file:///data/a%2", std::nullopt},
                      AddressCase{"NulEscape", "file:///data/a%00.json", std::nullopt},
                      AddressCase{"OtherScheme", "ftp://host/a.json", std::nullopt},
                      AddressCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextLoaderTest, FailuresAreReportedOnTheNextFrameToo) {
    for (std::string address : {dir.File("absent.json"), std::string("ftp://127.0.0.1/a.json"),
                                std::string("file://server/a.json"), dir.path /* a folder */}) {
        SCOPED_TRACE(address);
        auto request = TextLoader::Load(address);
        EXPECT_FALSE(request->isDone());
        rt.Step();
        EXPECT_TRUE(request->isDone());
        EXPECT_FALSE(request->succeeded());
        EXPECT_FALSE(request->error().empty());
        EXPECT_EQ(request->text(), "");
    }
}

class Host : public Component {};

// The address is taken by value because the coroutine outlives the caller's temporary string. The
// two pointers must stay valid until the task has finished.
FrameTask Read(std::string address, std::string* out, uint64_t* frame) {
    auto request = TextLoader::Load(address);
    co_await WaitForOperation(request);
    *out = request->text();
    *frame = Time::frameCount();
}

TEST_F(TextLoaderTest, AFrameTaskWaitsForTheRequest) {
    ASSERT_TRUE(Files::WriteAllText(dir.File("t.txt"), "stitched"));
    std::string text;
    uint64_t frame = 0;
    uint64_t started = Time::frameCount();
    GameObject::Create("H")->AddComponent<Host>()->StartCoroutine(Read("file://" + dir.File("t.txt"), &text, &frame));
    EXPECT_EQ(text, "");
    rt.StepFrames(3);
    EXPECT_EQ(text, "stitched");
    EXPECT_GT(frame, started);
}

// A plain TEST without the fixture, so no frame step is there to complete the request.
TEST(TextLoader, WithoutARuntimeARequestIsDoneAtOnce) {
    testing_support::TempDir dir;
    ASSERT_TRUE(Files::WriteAllText(dir.File("t.txt"), "x"));
    auto request = TextLoader::Load(dir.File("t.txt"));
    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->text(), "x");
}

}  // namespace
