/*
 * Checks how the progress record is built from the three trails' content at a first start, and
 * what later starts, visits, collecting and clearing do to it. The store tests pass small JSON
 * trails to InitialiseFirstRun, change the record through AppData::Data(), and use Relaunch to see
 * what comes back from the file. The settings tests add a two-scene runtime to the same store, so
 * the panel's actions are judged by the same record and file.
 */
#include "StoreFixture.h"
#include "app/state/AppData.h"
#include "app/state/Settings_UI.h"
#include "app/state/TrailData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

using namespace app;
using platform::LogType;

namespace {

// Small trails; panel 0 is not first, so "the panel with id 0" is not "the first panel".
AV9Data AudioTrail() {
    // Moor is the one panel with a QRCodeName, so finding that text after a relaunch shows that
    // more of the selected panel was stored than its id and title.
    return ReadTrail<AV9Data>(R"({"trailName":"Audio","tapestryData":{"data":[
        {"id":3,"title":"Chapel"},{"id":0,"title":"Moor","QRCodeName":"QR_AV9_00"},{"id":6,"title":"Mill"}]}})",
                              "AV9");
}
AV10Data PanelTrail() {
    // The ids run in order here because no test in this file looks at a selected panel for AV10.
    return ReadTrail<AV10Data>(R"({"tapestryData":{"data":[{"id":0,"title":"One"},{"id":1,"title":"Two"}]}})", "AV10");
}
AV11Data KidsTrail() {
    return ReadTrail<AV11Data>(
        R"({"tapestryData":{"data":[{"id":4,"title":"Sheep"},{"id":0,"title":"Sun"},{"id":7,"title":"Boat"}]}})", "AV11");
}

// Flattens a list to name, id and unlock state in list order, so that one comparison catches a
// wrong order as well as a wrong value.
std::vector<std::tuple<std::string, int, bool>> Entries(const KUnlockables& list) {
    std::vector<std::tuple<std::string, int, bool>> out;
    for (const auto& u : list.data) out.emplace_back(u.unlockableName, u.id, u.isUnlocked);
    return out;
}

using Entry = std::tuple<std::string, int, bool>;

TEST_F(StoreTest, FirstRunBuildsTheListsInContentOrderAndSaves) {
    // Held in locals, not passed as temporaries like PanelTrail(), because the selected panels are
    // compared with these very records further down.
    AV9Data av9 = AudioTrail();
    AV11Data av11 = KidsTrail();
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(av9, PanelTrail(), av11));
    AppData& data = AppData::Data();
    EXPECT_FALSE(data.firstRunFlags.firstRun);
    EXPECT_EQ(Entries(data.av9Unlockables),
              (std::vector<Entry>{{"Chapel", 3, false}, {"Moor", 0, false}, {"Mill", 6, false}}));
    EXPECT_EQ(Entries(data.av10Unlockables), (std::vector<Entry>{{"One", 0, false}, {"Two", 1, false}}));
    EXPECT_EQ(Entries(data.av11Unlockables),
              (std::vector<Entry>{{"Sheep", 4, false}, {"Sun", 0, false}, {"Boat", 7, false}}));
    // The selected panels are the content's own records with id 0.
    EXPECT_EQ(data.selectedAV9Audio, av9.tapestryData.data[1]);
    // Index 1 is where both trails keep id 0: Moor after Chapel, Sun after Sheep.
    EXPECT_EQ(data.selectedAV11Panel, av11.tapestryData.data[1]);

    // The test makes no SaveData call before this, so the values read back depend on
    // InitialiseFirstRun having saved them.
    Relaunch();
    AppData& stored = AppData::Data();
    EXPECT_FALSE(stored.firstRunFlags.firstRun);
    EXPECT_EQ(Entries(stored.av11Unlockables), Entries(data.av11Unlockables));
    // Asserted, since the next line dereferences it. The panel is now one read from the file, so
    // it is checked by its fields and not by comparing it with the content's record.
    ASSERT_NE(stored.selectedAV9Audio, nullptr);
    EXPECT_EQ(stored.selectedAV9Audio->QRCodeName, "QR_AV9_00");
    EXPECT_EQ(stored.selectedAV11Panel->title, "Sun");
}

TEST_F(StoreTest, ASecondStartDoesNotRebuildEvenIfTheContentChanged) {
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(AudioTrail(), PanelTrail(), KidsTrail()));
    // Unlocking Chapel marks the stored list: a rebuilt list has all its entries locked, so this
    // true would be lost.
    AppData::Data().VisitAV9Panel(3, "Chapel");
    AppData::SaveData();
    Relaunch();

    AV9Data changed = ReadTrail<AV9Data>(R"({"tapestryData":{"data":[{"id":0,"title":"Renamed"},{"id":9,"title":"New"}]}})", "AV9");
    // The stored firstRun is false, so the call returns false and ignores its arguments: Moor is
    // not renamed, no entry 9 appears, and the empty AV10Data does not empty the two stored AV10
    // entries.
    EXPECT_FALSE(Data_Controller::InitialiseFirstRun(changed, AV10Data{}, AV11Data{}));
    AppData& data = AppData::Data();
    EXPECT_EQ(Entries(data.av9Unlockables),
              (std::vector<Entry>{{"Chapel", 3, true}, {"Moor", 0, false}, {"Mill", 6, false}}));
    EXPECT_EQ(data.av10Unlockables.data.size(), 2u);
    EXPECT_EQ(data.selectedAV9Audio->title, "Moor");
}

TEST_F(StoreTest, ContentWithoutPanelZeroLeavesTheSelectedPanelsNone) {
    AV9Data av9 = ReadTrail<AV9Data>(R"({"tapestryData":{"data":[{"id":5,"title":"Five"}]}})", "AV9");
    // The list is still built when there is no panel 0; only the selections stay null, so code
    // that uses them has to allow for null even after a successful first run.
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(av9, AV10Data{}, AV11Data{}));
    EXPECT_EQ(AppData::Data().selectedAV9Audio, nullptr);
    EXPECT_EQ(AppData::Data().selectedAV11Panel, nullptr);
    EXPECT_EQ(Entries(AppData::Data().av9Unlockables), (std::vector<Entry>{{"Five", 5, false}}));
}

TEST_F(StoreTest, ClearDataWritesANewRecordAndTheNextStartRebuilds) {
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(AudioTrail(), PanelTrail(), KidsTrail()));
    AppData& data = AppData::Data();
    // A count, a flag and a page are changed and saved, so the file can equal kFreshFile
    // afterwards only if all three are put back.
    data.CollectAV11Panel(4, "Sheep");
    data.ArrowsPrompted = true;
    data.retutnFromPage = AVType::AV11;
    AppData::SaveData();

    Data_Controller::ClearData();
    EXPECT_EQ(FileText(), kFreshFile);
    EXPECT_TRUE(data.firstRunFlags.firstRun);  // the same record, emptied: callers see it at once
    EXPECT_EQ(data.av11VisitedNumber, 0);

    AV11Data kids = ReadTrail<AV11Data>(R"({"tapestryData":{"data":[{"id":0,"title":"Heron"}]}})", "AV11");
    // Clearing set firstRun to true again, so this start builds from the content it is given and
    // nothing else: one kids' entry, and no audio entries left over from before.
    EXPECT_TRUE(Data_Controller::InitialiseFirstRun(AV9Data{}, AV10Data{}, kids));
    EXPECT_EQ(Entries(AppData::Data().av11Unlockables), (std::vector<Entry>{{"Heron", 0, false}}));
    EXPECT_TRUE(AppData::Data().av9Unlockables.data.empty());
}

TEST_F(StoreTest, APanelIsCountedOnceHoweverOftenItIsOpened) {
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(AudioTrail(), PanelTrail(), KidsTrail()));
    AppData& data = AppData::Data();
    // The return value says whether this opening was counted: 6 counts, 6 again does not, 0 does,
    // which leaves the number at 2.
    EXPECT_TRUE(data.VisitAV9Panel(6, "Mill"));
    EXPECT_FALSE(data.VisitAV9Panel(6, "Mill"));
    EXPECT_TRUE(data.VisitAV9Panel(0, "Moor"));
    EXPECT_EQ(data.av9VisitedNumber, 2);

    EXPECT_TRUE(data.CollectAV11Panel(7, "Boat"));
    EXPECT_FALSE(data.CollectAV11Panel(7, "Boat"));
    EXPECT_EQ(data.av11VisitedNumber, 1);
    EXPECT_TRUE(data.av11Unlockables.GetUnlockable(7)->isUnlocked);
    EXPECT_FALSE(data.av11Unlockables.GetUnlockable(4)->isUnlocked);
    EXPECT_EQ(data.av10VisitedNumber, 0);
}

TEST_F(StoreTest, APanelUnlockedByItsCodeIsNotCountedWhenOpened) {
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(AudioTrail(), PanelTrail(), KidsTrail()));
    AppData& data = AppData::Data();
    // Setting the flag directly leaves av9VisitedNumber alone. VisitAV9Panel then finds the entry
    // already unlocked, so it returns false and adds nothing.
    data.av9Unlockables.GetOrAddUnlockable(3, "Chapel").isUnlocked = true;  // the code was scanned
    EXPECT_FALSE(data.VisitAV9Panel(3, "Chapel"));
    EXPECT_EQ(data.av9VisitedNumber, 0);
}

TEST_F(StoreTest, APanelWithoutAnEntryGetsOneOnDemand) {
    ASSERT_TRUE(Data_Controller::InitialiseFirstRun(AudioTrail(), PanelTrail(), KidsTrail()));
    AppData& data = AppData::Data();
    ASSERT_EQ(data.av11Unlockables.GetUnlockable(22), nullptr);

    // The reference is to the entry inside the list, which lets the second call be checked by
    // address. That call's other name is ignored, because the entry is found by its id.
    KUnlockable& looked = data.av11Unlockables.GetOrAddUnlockable(22, "Heron");
    EXPECT_EQ(looked.unlockableName, "Heron");
    EXPECT_FALSE(looked.isUnlocked);
    EXPECT_EQ(&data.av11Unlockables.GetOrAddUnlockable(22, "Other name"), &looked);  // found, not added again

    // Two routes to a counted panel: 22 already has a locked entry from the lookup above, while 99
    // has none and gets one during the visit. The AV11 list ends with 3 entries from the content
    // plus 1, which is 4.
    EXPECT_TRUE(data.CollectAV11Panel(22, "Heron"));
    EXPECT_TRUE(data.VisitAV9Panel(99, "Later panel"));
    EXPECT_EQ(data.av11VisitedNumber, 1);
    EXPECT_EQ(data.av9VisitedNumber, 1);
    EXPECT_EQ(data.av11Unlockables.data.back().unlockableName, "Heron");
    EXPECT_EQ(data.av11Unlockables.data.size(), 4u);
    AppData::SaveData();
    Relaunch();
    ASSERT_NE(AppData::Data().av9Unlockables.GetUnlockable(99), nullptr);
    EXPECT_TRUE(AppData::Data().av9Unlockables.GetUnlockable(99)->isUnlocked);
}

// The settings panel's actions.
class SettingsTest : public StoreTest {
protected:
    // The order of the build list gives the scene numbers the tests use: Splash is 0 and Main is
    // 1.
    SettingsTest() {
        rt.UseFixedClock(1.0 / 60.0);
        rt.SetBuildList({{"Splash", [](platform::Scene&) { platform::GameObject::Create("SplashRoot"); }},
                         {"Main", [](platform::Scene&) { platform::GameObject::Create("Settings")->AddComponent<Settings_UI>(); }}});
    }
    // As a member of the derived class, the runtime is built after the store fixture and destroyed
    // before it.
    platform::Runtime rt;
};

TEST_F(SettingsTest, ClearAppDataWritesANewRecord) {
    ASSERT_TRUE(rt.LoadSceneNow(1));
    AppData::Data().AV9TutotialViewed = true;
    // Saved first so that the file differs from kFreshFile; otherwise the last check would hold
    // even if ClearAppData never wrote.
    AppData::SaveData();
    platform::FindObjectOfType<Settings_UI>()->ClearAppData();
    EXPECT_FALSE(AppData::Data().AV9TutotialViewed);
    EXPECT_EQ(FileText(), kFreshFile);
}

TEST_F(SettingsTest, RestartSceneLoadsTheSplashPage) {
    ASSERT_TRUE(rt.LoadSceneNow(1));
    platform::FindObjectOfType<Settings_UI>()->RestartScene();
    // One frame runs before the checks, so the splash scene has to be up by the end of that frame
    // and not at the moment of the call.
    rt.Step();
    EXPECT_EQ(platform::SceneManager::GetActiveScene().buildIndex(), 0);
    // Only Main's builder creates a Settings_UI, so finding none shows that Main's objects went
    // with their scene.
    EXPECT_EQ(platform::FindObjectOfType<Settings_UI>(), nullptr);
}

}  // namespace
