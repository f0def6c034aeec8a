/*
 * Checks the saved progress record from its creation through reading, mending, failed writes and
 * the settings that outlive a clear. The usual path is to put a file in the data folder, let
 * AppData::Data() load it on first use, and compare the record in memory with the text on disk.
 * Data() goes on returning the loaded record until Relaunch, ResetForTests or a change of data
 * folder, so one of these comes before a second load. The parameterised suites cover partial,
 * unreadable and partly wrong files. The later tests fix the order in which newer keys follow the
 * older ones, with kFreshFile, the text of a new record, as their measure.
 */
#include <sys/resource.h>

#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "StoreFixture.h"
#include "app/scenes/SceneStyle.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/UIStrings.h"
#include "platform/core/Application.h"
#include "toolkit/animation/KAnimation_Base.h"
#include "platform/core/Json.h"

using namespace app;
using platform::LogType;

namespace {

TEST_F(StoreTest, FreshInstallWritesTheNewRecordAtFirstUse) {
    ASSERT_FALSE(platform::Files::Exists(FilePath()));
    // This first use does all the work: it finds no file, makes a new record and writes it, with
    // no SaveData call from the test and no error logged.
    AppData& data = AppData::Data();
    EXPECT_TRUE(data.firstRunFlags.firstRun);
    EXPECT_EQ(data.retutnFromPage, AVType::NULL_);
    EXPECT_EQ(data.selectedAV9Audio, nullptr);
    EXPECT_EQ(FileText(), kFreshFile);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(StoreTest, ANewRecordReadBackHoldsDefaultPanelsRatherThanNone) {
    // Called only for its effect of writing the new file, which the relaunch then reads.
    AppData::Data();
    Relaunch();
    AppData& data = AppData::Data();
    // A new record has null panels in memory, but the same record read back has panels holding
    // default values. A null test therefore cannot stand for "nothing selected" after a restart.
    // Both forms are written alike, which is why the text still equals kFreshFile.
    ASSERT_NE(data.selectedAV9Audio, nullptr);
    ASSERT_NE(data.selectedAV11Panel, nullptr);
    EXPECT_EQ(data.selectedAV9Audio->id, 0);
    EXPECT_EQ(data.selectedAV11Panel->title, "");
    EXPECT_EQ(platform::Json::ToJson(data), kFreshFile);
}

TEST_F(StoreTest, AReturningVisitorsRecordIsReadNotRewritten) {
    AppData::Data().ArrowsPrompted = true;
    AppData::Data().retutnFromPage = AVType::Collectable;
    AppData::Data().dataResults.data.push_back({3, "Did you enjoy it?", "Yes"});
    ASSERT_TRUE(AppData::SaveData());
    std::string saved = FileText();
    // Pages are stored as numbers, so the enum's values are part of the file format: Collectable
    // has to stay 3, or records already saved would name another page.
    EXPECT_NE(saved.find(R"("retutnFromPage":3,)"), std::string::npos);
    Relaunch();
    AppData& data = AppData::Data();
    EXPECT_TRUE(data.ArrowsPrompted);
    EXPECT_EQ(data.retutnFromPage, AVType::Collectable);
    ASSERT_EQ(data.dataResults.data.size(), 1u);
    EXPECT_EQ(data.dataResults.data[0].answer, "Yes");
    // Loading a readable record leaves its file exactly as it was.
    EXPECT_EQ(FileText(), saved);
}

// Files written by other builds: keys may be missing, unknown, null, or in another order.
struct PartialFileCase {
    // Becomes part of the test's name, for which GoogleTest accepts letters, digits and
    // underscores, and which has to be unique within the suite.
    const char* name;
    const char* file;
    int av9VisitedNumber;
    bool firstRun;
    bool arrowsPrompted;
    AVType returnPage;
};

class PartialFileTest : public StoreTest, public ::testing::WithParamInterface<PartialFileCase> {};

TEST_P(PartialFileTest, LoadsWithNewRecordValuesForWhatIsMissing) {
    const auto& c = GetParam();
    WriteFile(c.file);
    AppData& data = AppData::Data();
    EXPECT_EQ(data.av9VisitedNumber, c.av9VisitedNumber);
    EXPECT_EQ(data.firstRunFlags.firstRun, c.firstRun);
    EXPECT_EQ(data.ArrowsPrompted, c.arrowsPrompted);
    EXPECT_EQ(data.retutnFromPage, c.returnPage);
    EXPECT_EQ(log.Count(LogType::Error), 0);
    // The progress file is still alone in the folder: missing, unknown and null keys do not count
    // as damage, so no copy is set aside.
    EXPECT_EQ(platform::Files::ListFiles(dir.path), std::vector<std::string>{FilePath()});

    // The next save writes every key, in order.
    ASSERT_TRUE(AppData::SaveData());
    // The expected text comes from a new record with just the case's four values put in. Unknown
    // keys are therefore dropped by the save: "version":7 and "extra" are gone from the file
    // afterwards.
    AppData fresh;
    fresh.av9VisitedNumber = c.av9VisitedNumber;
    fresh.firstRunFlags.firstRun = c.firstRun;
    fresh.ArrowsPrompted = c.arrowsPrompted;
    fresh.retutnFromPage = c.returnPage;
    EXPECT_EQ(FileText(), platform::Json::ToJson(fresh));
}

// In NestedKeyMissing the flags object is present but empty, so firstRun takes its new-record
// value, true, while the stored 2 is read as AV11. Null values are treated like missing keys. The
// 1.0 in the last case is accepted for a whole-number field and read as 1.
INSTANTIATE_TEST_SUITE_P(
    Files, PartialFileTest,
    ::testing::Values(
        PartialFileCase{"EmptyObject", "{}", 0, true, false, AVType::NULL_},
        PartialFileCase{"SomeKeys", R"({"av9VisitedNumber":4,"ArrowsPrompted":true})", 4, true, true, AVType::NULL_},
        PartialFileCase{"NestedKeyMissing", R"({"firstRunFlags":{},"retutnFromPage":2})", 0, true, false,
                        AVType::AV11},
        PartialFileCase{"UnknownKeys",
                        R"({"version":7,"av9VisitedNumber":2,"extra":{"a":[1,2]},"firstRunFlags":{"firstRun":false,"when":"now"}})",
                        2, false, false, AVType::NULL_},
        PartialFileCase{"NullValues", R"({"selectedAV9Audio":null,"av9Unlockables":null,"retutnFromPage":null})", 0,
                        true, false, AVType::NULL_},
        PartialFileCase{"OtherKeyOrderAndLayout", "{\n  \"ArrowsPrompted\": true,\n  \"av9VisitedNumber\": 1.0\n}\n",
                        1, true, true, AVType::NULL_}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read as a record is kept aside, never overwritten.
struct CorruptFileCase {
    const char* name;
    // Goes into the file as it stands, and is expected back unchanged from the copy set aside.
    const char* file;
};

class CorruptFileTest : public StoreTest, public ::testing::WithParamInterface<CorruptFileCase> {};

TEST_P(CorruptFileTest, IsMovedAsideAndANewRecordWrittenAtOnce) {
    const std::string damaged = GetParam().file;
    WriteFile(damaged);
    AppData& data = AppData::Data();
    EXPECT_TRUE(data.firstRunFlags.firstRun);
    // The new record is already on disk after the load alone, so the progress file is readable
    // again before anything else is saved.
    EXPECT_EQ(FileText(), kFreshFile);

    std::vector<std::string> aside;
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // name starts with the prefix. Whatever follows the prefix is left open.
    for (const auto& f : platform::Files::ListFiles(dir.path))
        if (platform::Path::GetFileName(f).rfind("UserProgress.json.corrupt-", 0) == 0) aside.push_back(f);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::Files::ReadAllText(aside[0]), damaged);

    // One message has to carry both paths, the progress file's and the copy's, so that the
    // set-aside data can be found from the log.
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, FilePath()));
    EXPECT_TRUE(log.Contains(LogType::Error, aside[0]));
}

// List, Number and Null are valid JSON but not an object, so they cannot be a record. 1e500 is
// past the largest double, about 1.8e308; even deep inside a well-formed record it costs the whole
// file, unlike the wrong kinds in BadFieldTest, which cost one field.
INSTANTIATE_TEST_SUITE_P(Files, CorruptFileTest,
                         ::testing::Values(CorruptFileCase{"Truncated", R"({"av9Unlockables":{"data":[{"unlocka)"},
                                           CorruptFileCase{"Empty", ""},
                                           CorruptFileCase{"NotJson", "progress: lots"},
                                           CorruptFileCase{"List", R"([{"av9VisitedNumber":1}])"},
                                           CorruptFileCase{"Number", "42"},
                                           CorruptFileCase{"Null", "null"},
                                           CorruptFileCase{"BeyondDoubles", "1e500"},
                                           CorruptFileCase{"NestedBeyondDoubles",
                                                           R"({"selectedAV9Audio":{"zoomPivot":{"x":-1e500}}})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Something at the file's name that is not a regular file is set aside too,
// never read (a FIFO would block) nor replaced unseen.
TEST_F(StoreTest, AProgressFileThatIsNotARegularFileIsSetAsideWithAMessage) {
    struct Case {
        // Has to match the wording of the logged message, since the test looks for it there; it
        // also labels a failed check.
        const char* kind;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }},
        {"a link to nothing", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
    };
    for (const Case& c : cases) {
        // Empties the folder so that each case counts only its own set-aside entry. remove_all
        // deletes a symbolic link and not its target, so /dev/null is left alone.
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        c.make(FilePath());
        Relaunch();
        // Cleared after the relaunch, so the messages checked below belong to this case's load.
        log.messages.clear();
        AppData& data = AppData::Data();
        EXPECT_TRUE(data.firstRunFlags.firstRun) << c.kind;
        EXPECT_EQ(FileText(), kFreshFile) << c.kind;
        int aside = 0;
        // Walks the folder by name alone and opens nothing, because the entry set aside is a FIFO
        // or a link, not a regular file.
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            aside += e.path().filename().string().rfind("UserProgress.json.corrupt-", 0) == 0;
        EXPECT_EQ(aside, 1) << c.kind;
        EXPECT_TRUE(log.Contains(LogType::Error, c.kind)) << c.kind;
        EXPECT_TRUE(log.Contains(LogType::Error, FilePath())) << c.kind;
    }
}

// One field of the wrong kind costs only that field: the visitor keeps the
// rest (tutorials seen, panels visited); the original is still kept aside.
struct BadFieldCase {
    const char* name;
    const char* file;
    const char* badField;  // named in the log
    int av9VisitedNumber;
    bool av9TutorialViewed;
    std::vector<int> av11Ids;  // the kids' trail entries read back, in order
};

class BadFieldTest : public StoreTest, public ::testing::WithParamInterface<BadFieldCase> {};

TEST_P(BadFieldTest, KeepsEveryReadableFieldAndDefaultsOnlyTheBadOnes) {
    const auto& c = GetParam();
    WriteFile(c.file);
    AppData& data = AppData::Data();
    EXPECT_EQ(data.av9VisitedNumber, c.av9VisitedNumber);
    EXPECT_EQ(data.AV9TutotialViewed, c.av9TutorialViewed);
    // Each case stores firstRun as false and av10VisitedNumber as 2. Both differ from a new
    // record's values, so they show that the good fields were read and not merely defaulted.
    EXPECT_FALSE(data.firstRunFlags.firstRun);
    EXPECT_EQ(data.av10VisitedNumber, 2);
    std::vector<int> ids;
    for (const auto& u : data.av11Unlockables.data) ids.push_back(u.id);
    EXPECT_EQ(ids, c.av11Ids);

    std::vector<std::string> aside;
    for (const auto& f : platform::Files::ListFiles(dir.path))
        if (platform::Path::GetFileName(f).rfind("UserProgress.json.corrupt-", 0) == 0) aside.push_back(f);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(platform::Files::ReadAllText(aside[0]), std::string(c.file));
    // One message covers the whole file, even in ListOfTheWrongKind, where both the list and the
    // tutorial flag are of the wrong kind.
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, c.badField));
    EXPECT_TRUE(log.Contains(LogType::Error, aside[0]));

    // The mended record is what the file now holds, and it reads back cleanly.
    EXPECT_EQ(FileText(), platform::Json::ToJson(data));
    Relaunch();
    log.messages.clear();
    EXPECT_EQ(AppData::Data().av10VisitedNumber, 2);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// 4294967296 is 2 to the power 32, whose low 32 bits are all 0, so cutting it short would give the
// same 0 as the default; the field's name in the log is what shows that it was refused. In
// WrongNestedKind the entry with the bad id keeps its place and gets id 0, hence 0 and 4. A list
// of the wrong kind is read as empty.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFieldTest,
    ::testing::Values(
        BadFieldCase{"WrongKind",
                     R"({"av9VisitedNumber":"three","av10VisitedNumber":2,"AV9TutotialViewed":true,"firstRunFlags":{"firstRun":false}})",
                     "av9VisitedNumber", 0, true, {}},
        BadFieldCase{"OutOfRange",
                     R"({"av9VisitedNumber":4294967296,"av10VisitedNumber":2,"AV9TutotialViewed":true,"firstRunFlags":{"firstRun":false}})",
                     "av9VisitedNumber", 0, true, {}},
        BadFieldCase{"WrongNestedKind",
                     R"({"av11Unlockables":{"data":[{"id":true,"isUnlocked":true},{"id":4}]},"av9VisitedNumber":5,"av10VisitedNumber":2,"firstRunFlags":{"firstRun":false}})",
                     "av11Unlockables.data[0].id", 5, false, {0, 4}},
        BadFieldCase{"ListOfTheWrongKind",
                     R"({"av11Unlockables":{"data":"none"},"av9VisitedNumber":1,"av10VisitedNumber":2,"AV9TutotialViewed":"yes","firstRunFlags":{"firstRun":false}})",
                     "AV9TutotialViewed", 1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, TheTemporaryFileOfAKilledSaveIsRemovedAtStart) {
    // Two writers killed mid-save, and one that still runs (this process).
    const std::string dead1 = FilePath() + ".tmp-999999998-0", dead2 = FilePath() + ".tmp-999999999-3";
    // The number after .tmp- is the writer's process id. getpid() makes this file's writer a
    // running one, while the ids of dead1 and dead2 are far above the 4194304 that Linux allows,
    // so no process can have them.
    const std::string live = FilePath() + ".tmp-" + std::to_string(::getpid()) + "-99";
    const std::string other = dir.File("Other.json.tmp-999999999-0");
    for (const auto& f : {dead1, dead2, live, other}) ASSERT_TRUE(platform::Files::WriteAllText(f, "{\"av9Visi"));
    AppData::SaveData();
    Relaunch();
    AppData::Data();
    EXPECT_FALSE(platform::Files::Exists(dead1));
    EXPECT_FALSE(platform::Files::Exists(dead2));
    EXPECT_TRUE(platform::Files::Exists(live)) << "a living writer may still rename it";
    EXPECT_TRUE(platform::Files::Exists(other)) << "only the progress file's own";
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// The second file can be set aside moments after the first, so the part of the name after corrupt-
// has to differ each time or the earlier copy would be replaced.
TEST_F(StoreTest, TwoCorruptFilesInARowAreBothKept) {
    WriteFile("{broken");
    AppData::Data();
    Relaunch();
    WriteFile("{broken again");
    AppData::Data();
    int aside = 0;
    for (const auto& f : platform::Files::ListFiles(dir.path))
        aside += platform::Path::GetFileName(f).rfind("UserProgress.json.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 2);
}

// A data folder that cannot be written, even by root: its path is a regular file.
TEST_F(StoreTest, AFailedWriteIsLoggedKeptInMemoryAndRetriedAtTheNextSave) {
    std::string blocked = dir.File("blocked");
    ASSERT_TRUE(platform::Files::WriteAllText(blocked, "not a folder"));
    // Changing the folder makes the next Data() load from the new place, so the failure below is
    // that of writing a new record.
    platform::Application::SetPersistentDataPath(blocked);
    log.messages.clear();

    AppData& data = AppData::Data();  // the new record cannot be written
    EXPECT_TRUE(data.firstRunFlags.firstRun);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot save the progress record to " + blocked + "/UserProgress.json"));

    data.av9VisitedNumber = 3;
    data.QRScanPrompted = true;
    // Each failed attempt returns false and logs one more error, but the values stay in memory,
    // where the next save picks them up.
    EXPECT_FALSE(AppData::SaveData());
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 3);

    // The folder becomes writable; the next save writes what memory holds.
    ASSERT_TRUE(platform::Files::Delete(blocked));
    ASSERT_TRUE(platform::Files::CreateDirectories(blocked));
    EXPECT_TRUE(AppData::SaveData());
    // The file is parsed directly instead of through AppData, so the values cannot come from the
    // record still in memory.
    auto stored = platform::Json::FromJson<AppData>(platform::Files::ReadAllText(blocked + "/UserProgress.json").value_or(""));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->av9VisitedNumber, 3);
    EXPECT_TRUE(stored->QRScanPrompted);
}

// A full disk, for root too: a file size limit makes the write fail part way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignoring it
        // before the limit is lowered makes the write return an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is changed. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first and the handler second, so there is no moment with a low limit
        // and the deadly default handler.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    // Holds what signal returned, so the destructor restores whatever handler was there before.
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(StoreTest, AWriteThatFailsPartWayLeavesThePreviousFileIntact) {
    AppData::Data().av9VisitedNumber = 5;
    ASSERT_TRUE(AppData::SaveData());
    const std::string before = FileText();

    // Makes the next record far longer than the saved one: the key names alone take up dozens of
    // bytes in each of the 100 entries.
    for (int i = 0; i < 100; ++i)
        AppData::Data().downloads.data.push_back({"File " + std::to_string(i), "assets/file.png", "image", 2, false, "", ""});
    {
        // Leaves room for the old size plus 100 bytes, so the write starts and then fails part
        // way. The limit holds for each file the process writes, so the inner block ends it before
        // the files are read and saved again.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(AppData::SaveData());
    }
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(platform::Files::ListFiles(dir.path), std::vector<std::string>{FilePath()});  // no temporary left
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot save the progress record to " + FilePath()));
    EXPECT_EQ(AppData::Data().downloads.data.size(), 100u);

    // With the limit gone the same record is saved in full, so the failed attempt left nothing
    // behind that blocks a later one.
    EXPECT_TRUE(AppData::SaveData());
    Relaunch();
    EXPECT_EQ(AppData::Data().downloads.data.size(), 100u);
}

TEST_F(StoreTest, TheRecordFollowsTheDataFolder) {
    AppData::Data().av9VisitedNumber = 2;
    AppData::SaveData();
    testing_support::TempDir other;
    platform::Application::SetPersistentDataPath(other.path);
    // The changed path is enough, without Relaunch: Data() gives a new record for the empty
    // folder, and the stored 2 again once the path points back.
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 0);
    platform::Application::SetPersistentDataPath(dir.path);
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 2);
}

// The stored keys are the format other builds read: written out as literals,
// so that a renamed field cannot pass by reading back its own new name.
TEST_F(StoreTest, UnlockableAndDownloadEntriesUseTheStoredKeyNames) {
    KUnlockable unlock;
    unlock.Init("The Ford", 3);
    unlock.isUnlocked = true;
    EXPECT_EQ(platform::Json::ToJson(unlock), R"({"unlockableName":"The Ford","id":3,"isUnlocked":true})");
    // Only seven values are given; size is left out and is written as 0. The download entry read
    // further down has no size key at all, and loads without an error.
    KDownload download{"Map", "maps/map.png", "image", 2, true, "/d/map.png", "2024-05-01"};
    EXPECT_EQ(platform::Json::ToJson(download),
              R"({"filename":"Map","filepath":"maps/map.png","filetype":"image","project_id":2,"downloaded":true,)"
              R"("local_filepath":"/d/map.png","updated_at":"2024-05-01","size":0})");

    WriteFile(R"({"av10Unlockables":{"data":[{"unlockableName":"Heron","id":22,"isUnlocked":true}]},)"
              R"("downloads":{"data":[{"filename":"Song","filepath":"a/s.ogg","filetype":"audio","project_id":7,)"
              R"("downloaded":true,"local_filepath":"/d/s.ogg","updated_at":"2025"}]}})");
    AppData& data = AppData::Data();
    ASSERT_EQ(data.av10Unlockables.data.size(), 1u);
    EXPECT_EQ(data.av10Unlockables.data[0].unlockableName, "Heron");
    EXPECT_EQ(data.av10Unlockables.data[0].id, 22);
    EXPECT_TRUE(data.av10Unlockables.data[0].isUnlocked);
    ASSERT_EQ(data.downloads.data.size(), 1u);
    const KDownload& d = data.downloads.data[0];
    // Joins the fields into one text, so a single comparison shows at once if two of them were
    // swapped while reading.
    EXPECT_EQ(d.filename + "|" + d.filepath + "|" + d.filetype + "|" + std::to_string(d.project_id) + "|" +
                  (d.downloaded ? "yes" : "no") + "|" + d.local_filepath + "|" + d.updated_at,
              "Song|a/s.ogg|audio|7|yes|/d/s.ogg|2025");
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(StoreTest, TextForms) {
    KDownloads downloads;
    downloads.data.push_back({"Map", "maps/map.png", "image", 2, false, "", ""});
    downloads.data.push_back({"Song", "audio/song.ogg", "audio", -1, true, "/d/song.ogg", "2024"});
    EXPECT_EQ(downloads.data[0].ToString(), "Name: Map Path: maps/map.png Type: image ID 2");
    // The heading ends with a line break, but the entries do not: each is led by a tab and follows
    // straight on from the one before.
    EXPECT_EQ(downloads.ToString(),
              "Downloads -------------\n"
              "\tName: Map Path: maps/map.png Type: image ID 2"
              "\tName: Song Path: audio/song.ogg Type: audio ID -1");

    AppData::FeedbackDataResults results;
    results.data.push_back({1, "Rate the trail", "Good"});
    results.data.push_back({2, "Again?", ""});
    EXPECT_EQ(results.data[0].ToString(), "1 Rate the trail Good");
    // An empty answer still leaves the space in front of it, so the text ends in a blank.
    EXPECT_EQ(results.ToString(), "\t1 Rate the trail Good\t2 Again? ");
    EXPECT_EQ(platform::Json::ToJson(results),
              R"({"data":[{"id":1,"question":"Rate the trail","answer":"Good"},{"id":2,"question":"Again?","answer":""}],"data_source":""})");
}

}  // namespace

namespace {

// A file written before the last-opened page and the opened panel-trail list
// existed reads as a visitor who opened nothing; the next save keeps every
// older key in its place and adds the new ones after them.
TEST_F(StoreTest, AFileFromBeforeTheLastOpenedPageReadsAsNothingOpenedAndKeepsItsOrder) {
    // Cuts a new record's text just before lastOpened and closes the object again, which gives the
    // layout a file had without that key and those after it.
    std::string old = kFreshFile.substr(0, kFreshFile.find(",\"lastOpened\"")) + "}";
    // Swaps in a list with one unlocked panel. This works because av9Unlockables is the record's
    // first key and av10Unlockables its second; a key between them would be lost here and the
    // comparison with the saved text would fail.
    const std::string withProgress = std::string(R"({"av9Unlockables":{"data":[{"unlockableName":"Moor","id":0,"isUnlocked":true}]},)") +
                                     old.substr(old.find("\"av10Unlockables\""));
    WriteFile(withProgress);
    AppData& data = AppData::Data();
    EXPECT_EQ(data.lastOpened.trail, AVType::NULL_);
    EXPECT_TRUE(data.av10Opened.empty());
    EXPECT_TRUE(data.HasProgress());  // the unlocked audio panel
    // Panel 7 is noted twice but stored once, as [7]. The AV9 page then replaces lastOpened, with
    // AV9 stored as trail 0, and leaves av10Opened as it was.
    data.NoteOpened(AVType::AV10, 7);
    data.NoteOpened(AVType::AV10, 7);
    data.NoteOpened(AVType::AV9, 3);
    ASSERT_TRUE(AppData::SaveData());
    const std::string saved = FileText();
    // The last character, the closing brace, is left out on both sides, because that is where the
    // new keys are put in.
    EXPECT_EQ(saved.substr(0, withProgress.size() - 1), withProgress.substr(0, withProgress.size() - 1));
    EXPECT_EQ(saved.substr(withProgress.size() - 1),
              R"(,"lastOpened":{"trail":0,"id":3},"av10Opened":[7],"reduceMotion":false,"highContrast":false,"language":"en","textSize":0})");
    EXPECT_TRUE(data.AV10Opened(7));
    EXPECT_FALSE(data.AV10Opened(3));
}

TEST_F(StoreTest, OnlyAnOpenedPageOrACollectedStickerIsProgress) {
    AppData& data = AppData::Data();
    EXPECT_FALSE(data.HasProgress());
    // A locked entry is only part of the trail's list, so having one does not count as progress.
    data.av11Unlockables.data.push_back({"Boat", 0, false});
    EXPECT_FALSE(data.HasProgress());
    data.av11Unlockables.data[0].isUnlocked = true;
    EXPECT_TRUE(data.HasProgress());
    // Locked again so that the noted page below is the only thing that can make HasProgress true.
    data.av11Unlockables.data[0].isUnlocked = false;
    data.NoteOpened(AVType::AV10, 2);
    EXPECT_TRUE(data.HasProgress());
}

}  // namespace

namespace {

TEST_F(StoreTest, ReduceMotionIsPutIntoEffectOnLoadAndOutlivesStartingAgain) {
    AppData& data = AppData::Data();
    data.reduceMotion = true;
    ASSERT_TRUE(AppData::SaveData());
    Data_Controller::ResetForTests();
    // ResetForTests drops the loaded record, and the static flag is switched off by hand, so the
    // true found below can only have been set by the load.
    KestAnimationBase::KAnimation_Base::reduceMotion = false;
    EXPECT_TRUE(AppData::Data().reduceMotion);
    EXPECT_TRUE(KestAnimationBase::KAnimation_Base::reduceMotion);
    AppData::Data().av9VisitedNumber = 3;
    // Clearing puts the visit count back to 0 but carries the setting over, both in memory and in
    // the file it writes.
    Data_Controller::ClearData();
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 0);
    EXPECT_TRUE(AppData::Data().reduceMotion);
    EXPECT_NE(FileText().find(R"("reduceMotion":true,)"), std::string::npos) << FileText();
    // Changing the field alone does not reach the animations; ApplySettings passes it on. It also
    // puts the static flag back to false, which would otherwise stay on for tests that run later
    // in the same process.
    AppData::Data().reduceMotion = false;
    AppData::Data().ApplySettings();
    EXPECT_FALSE(KestAnimationBase::KAnimation_Base::reduceMotion);
}

// The look is chosen before screens are built: loading puts the palette in place, Start again keeps it.
TEST_F(StoreTest, HighContrastPutsItsPaletteInPlaceOnLoadAndOutlivesStartingAgain) {
    namespace st = app::scene_style;
    AppData::Data().highContrast = true;
    ASSERT_TRUE(AppData::SaveData());
    Data_Controller::ResetForTests();
    // Puts the standard palette back by hand, so that the high-contrast colours checked next have
    // to come from loading the record.
    st::UseHighContrast(false);
    EXPECT_TRUE(AppData::Data().highContrast);
    EXPECT_TRUE(st::HighContrast());
    EXPECT_EQ(st::ink, st::kHighContrastPalette.ink);
    EXPECT_EQ(st::inkSoft, st::kHighContrastPalette.inkSoft);
    Data_Controller::ClearData();
    EXPECT_TRUE(AppData::Data().highContrast);
    EXPECT_NE(FileText().find(R"("highContrast":true,)"), std::string::npos) << FileText();
    AppData::Data().highContrast = false;
    // The colours are shared by the whole program, so this both checks the way back to the
    // standard palette and leaves it in place for later tests.
    AppData::Data().ApplySettings();
    EXPECT_EQ(st::ink, st::kStandardPalette.ink);
    EXPECT_EQ(st::linen, st::kStandardPalette.linen);
}

// A record from before the text size reads as the normal size, keeps every key
// in its place and gains the new one at the end; a stored step scales the type
// on load (a step out of range reads as normal); Start again keeps it.
TEST_F(StoreTest, TheTextSizeIsAppendedReadOnLoadAndOutlivesStartingAgain) {
    namespace st = app::scene_style;
    const std::string old = kFreshFile.substr(0, kFreshFile.find(",\"textSize\"")) + "}";
    WriteFile(old);
    Data_Controller::ResetForTests();
    // Set to the largest step beforehand, so that the 0 found below shows that the load applied
    // the normal size and did not just leave things alone.
    st::UseTextSize(2);
    EXPECT_EQ(AppData::Data().textSize, 0);
    EXPECT_EQ(st::TextSizeStep(), 0);
    EXPECT_FLOAT_EQ(st::type::body, 38);
    ASSERT_TRUE(AppData::SaveData());
    EXPECT_EQ(FileText(), old.substr(0, old.size() - 1) + R"(,"textSize":0})");

    // Step 1 scales by 1.15 and step 2 by 1.3: body 38 gives 43.7 and 49.4, title 60 gives 69 and
    // 78. The stored 3 and -1 are outside 0 to 2, so both fall back to step 0 and the unscaled
    // sizes.
    const struct {
        int stored, step;
        float body, title;
    } cases[] = {{1, 1, 43.7f, 69}, {2, 2, 49.4f, 78}, {3, 0, 38, 60}, {-1, 0, 38, 60}};
    for (const auto& c : cases) {
        WriteFile(old.substr(0, old.size() - 1) + ",\"textSize\":" + std::to_string(c.stored) + "}");
        Data_Controller::ResetForTests();
        AppData::Data();
        EXPECT_EQ(st::TextSizeStep(), c.step) << c.stored;
        EXPECT_FLOAT_EQ(st::type::body, c.body) << c.stored;
        EXPECT_FLOAT_EQ(st::type::title, c.title) << c.stored;
    }
    // Set in memory without a save, so the 2 found in the file afterwards was written by ClearData
    // itself.
    AppData::Data().textSize = 2;
    AppData::Data().av9VisitedNumber = 3;
    Data_Controller::ClearData();
    EXPECT_EQ(AppData::Data().av9VisitedNumber, 0);
    EXPECT_EQ(AppData::Data().textSize, 2);
    // The closing brace is part of the text looked for, so this also checks that textSize is the
    // last key.
    EXPECT_NE(FileText().find(R"("textSize":2})"), std::string::npos) << FileText();
    AppData::Data().textSize = 0;
    AppData::Data().ApplySettings();
    EXPECT_FLOAT_EQ(st::type::display, 84);
}

}  // namespace

namespace {

// A file from before the language was stored reads as English with every older
// key in its place; the choice is added at the end, put into effect on load and
// kept by Start again.
TEST_F(StoreTest, TheLanguageIsAddedAfterEveryOlderKeyReadAsEnglishAndOutlivesStartingAgain) {
    // The content path is shared by the whole process, so the old one is kept here and put back on
    // the last line.
    const std::string previousContent = platform::Application::contentPath();
    platform::Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
    // Cutting at language also drops textSize, which stands after it. That is why the next save
    // adds two keys and not one.
    const std::string old = kFreshFile.substr(0, kFreshFile.find(",\"language\"")) + "}";
    ASSERT_NE(old, kFreshFile);
    WriteFile(old);
    EXPECT_EQ(AppData::Data().language, "en");
    EXPECT_EQ(app::ui_text::Language(), "en");

    AppData::Data().language = "cy";
    ASSERT_TRUE(AppData::SaveData());
    const std::string saved = FileText();
    EXPECT_EQ(saved.substr(0, old.size() - 1), old.substr(0, old.size() - 1));
    EXPECT_EQ(saved.substr(old.size() - 1), R"(,"language":"cy","textSize":0})");

    Data_Controller::ResetForTests();
    // The record and the active text language are checked separately: the first shows that the
    // choice was read, the second that loading put it into effect.
    EXPECT_EQ(AppData::Data().language, "cy");
    EXPECT_EQ(app::ui_text::Language(), "cy");
    Data_Controller::ClearData();
    EXPECT_EQ(AppData::Data().language, "cy");
    EXPECT_NE(FileText().find(R"("language":"cy")"), std::string::npos) << FileText();

    // Returns the interface texts to English through ApplySettings, so that tests run later do not
    // start in the other language.
    AppData::Data().language = "en";
    AppData::Data().ApplySettings();
    EXPECT_EQ(app::ui_text::Language(), "en");
    platform::Application::SetContentPath(previousContent);
}

}  // namespace
