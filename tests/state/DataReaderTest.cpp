/*
 * Checks saving and loading of JSON records and the reading of text files across frames. The JSON
 * calls answer through their return value, while ReadTextFile answers through a callback, so its
 * tests start a read, step the fixture's runtime and then look at what arrived. Files live in a
 * temporary folder of the fixture, and failures are also looked up in the captured log.
 */
#include "TestSupport.h"
#include "app/state/DataReader.h"
#include "app/state/TrailData.h"
#include "platform/core/GameObject.h"

using namespace app;
using platform::LogType;

namespace {

class DataReaderTest : public testing_support::RuntimeTest {
protected:
    // Gives a read a component to run on, on an object of its own, so that a test can deactivate
    // one host without touching another.
    platform::Component* Host(const char* name = "Reader") {
        return platform::GameObject::Create(name)->AddComponent<platform::Transform>();
    }
    testing_support::TempDir dir;
};

TEST_F(DataReaderTest, SavedRecordsLoadBack) {
    AV10Data trail;
    trail.trailName = "Panel Trail";
    trail.tapestryData.data.push_back(std::make_shared<AudioData>());
    trail.tapestryData.data.back()->stitcherName = "Ann";
    ASSERT_TRUE(DataReader::SaveJsonData(dir.path, "panels.json", trail));
    // Saving takes the whole file name, loading takes the name and the extension apart; both must
    // lead to the same file.
    auto loaded = DataReader::LoadJsonData<AV10Data>(dir.path, "panels", ".json");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->trailName, "Panel Trail");
    ASSERT_EQ(loaded->tapestryData.data.size(), 1u);
    EXPECT_EQ(loaded->tapestryData.data[0]->stitcherName, "Ann");
}

TEST_F(DataReaderTest, AMissingFileIsNoneAndLogsItsPath) {
    EXPECT_FALSE(DataReader::LoadJsonData<AV10Data>(dir.path, "absent", ".json"));
    // A missing file is logged as a plain message, not as an error.
    EXPECT_TRUE(log.Contains(LogType::Log, dir.path + "/absent.json PATH does not exist"));
}

TEST_F(DataReaderTest, AFileThatIsNotTheRecordIsNoneAndAnError) {
    // The JSON itself is valid; only the type of the field is wrong, so this fails on the record
    // and not on the syntax.
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("bad.json"), R"({"trailName":12})"));
    EXPECT_FALSE(DataReader::LoadJsonData<AV10Data>(dir.path, "bad", ".json"));
    EXPECT_TRUE(log.Contains(LogType::Error, dir.File("bad.json")));
    EXPECT_TRUE(log.Contains(LogType::Error, "trailName"));
}

TEST_F(DataReaderTest, ASaveThatCannotBeWrittenIsAnError) {
    // An ordinary file stands where the folder should be, so nothing can be created below it.
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("file"), "x"));
    EXPECT_FALSE(DataReader::SaveJsonData(dir.File("file"), "out.json", AV9Data{}));
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot write " + dir.File("file") + "/out.json"));
}

TEST_F(DataReaderTest, ReadTextFileDeliversTheTextOnALaterFrame) {
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("a.txt"), "first text"));
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("b b.txt"), "second text"));
    struct Case {
        std::string address;
        std::string text;
    };
    // The second address is a file URL whose %20 has to be decoded to find "b b.txt".
    for (const Case& c : {Case{dir.File("a.txt"), "first text"}, Case{"file://" + dir.path + "/b%20b.txt", "second text"}}) {
        SCOPED_TRACE(c.address);
        std::vector<std::string> got;
        DataReader::ReadTextFile(c.address, [&](const std::optional<std::string>& t) { got.push_back(t.value_or("<none>")); }, Host());
        // Nothing may arrive inside the call itself, even though the file is there.
        EXPECT_TRUE(got.empty());
        rt.StepFrames(2);
        EXPECT_EQ(got, std::vector<std::string>{c.text});
    }
}

TEST_F(DataReaderTest, ANewReadStopsTheOneStillRunning) {
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("a.txt"), "A"));
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("b.txt"), "B"));
    std::vector<std::string> got;
    auto* host = Host();
    DataReader::ReadTextFile(dir.File("a.txt"), [&](const std::optional<std::string>& t) { got.push_back("1:" + t.value_or("<none>")); }, host);
    // Started on another host before the first read has had a frame. The first is still stopped
    // and its callback stays silent, so the limit of one running read holds across hosts.
    DataReader::ReadTextFile(dir.File("b.txt"), [&](const std::optional<std::string>& t) { got.push_back("2:" + t.value_or("<none>")); }, Host("Other"));
    rt.StepFrames(3);
    EXPECT_EQ(got, std::vector<std::string>{"2:B"});
    // Once done, the next read runs on its own.
    DataReader::ReadTextFile(dir.File("a.txt"), [&](const std::optional<std::string>& t) { got.push_back("3:" + t.value_or("<none>")); }, host);
    rt.StepFrames(2);
    EXPECT_EQ(got, (std::vector<std::string>{"2:B", "3:A"}));
}

TEST_F(DataReaderTest, AReadEndsWhenItsHostIsDeactivated) {
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("a.txt"), "A"));
    std::vector<std::string> got;
    auto* host = Host();
    DataReader::ReadTextFile(dir.File("a.txt"), [&](const std::optional<std::string>& t) { got.push_back(t.value_or("<none>")); }, host);
    // A read ended this way does not call back at all, not even with none. The read after it shows
    // that it does not block the next one.
    host->gameObject()->SetActive(false);
    rt.StepFrames(3);
    EXPECT_TRUE(got.empty());
    DataReader::ReadTextFile(dir.File("a.txt"), [&](const std::optional<std::string>& t) { got.push_back(t.value_or("<none>")); }, Host());
    rt.StepFrames(2);
    EXPECT_EQ(got, std::vector<std::string>{"A"});
}

// A failed read still answers, with none rather than an empty text.
TEST_F(DataReaderTest, AFailedReadIsAnErrorAndCallsBackWithNone) {
    ASSERT_TRUE(platform::Files::WriteAllText(dir.File("empty.txt"), ""));
    struct Case {
        std::string address;
        std::optional<std::string> text;
    };
    for (const Case& c : {Case{dir.File("absent.txt"), std::nullopt}, Case{dir.File("empty.txt"), ""}}) {
        SCOPED_TRACE(c.address);
        // Otherwise an error from the previous case could satisfy the check at the end of this
        // one.
        log.messages.clear();
        int calls = 0;
        // Starts as a text neither case expects, so a callback that did not run cannot pass for an
        // answer of none.
        std::optional<std::string> got = "unset";
        DataReader::ReadTextFile(c.address, [&](const std::optional<std::string>& t) { ++calls, got = t; }, Host());
        rt.StepFrames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.text);
        // An error is expected exactly when the answer is none: the absent file logs one, the
        // empty file must not.
        EXPECT_EQ(log.Contains(LogType::Error, c.address), !c.text.has_value());
    }
    // Without a host to run on, the answer comes at once.
    int calls = 0;
    // The file exists and reads as an empty text above, so none here comes from the missing host.
    // Only answers of none are counted, and no frame is stepped before the check.
    DataReader::ReadTextFile(dir.File("empty.txt"), [&](const std::optional<std::string>& t) { calls += !t; }, nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
