/*
 * Tests the three exhibit pages in a scene assembled in code, using the sample exhibition's own
 * JSON. The fixture loads that content and points saved progress at a temporary directory. Each
 * test then loads the main scene, hands a panel or the trail to a page, and steps the runtime
 * while animations run. Results are read from the page's widgets, the log, the live progress
 * record and the saved progress file. The progress record and the registry are shared state, so
 * the fixture resets the record around each test, and a test that needs earlier progress saves it
 * before loading the scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/screens/AV10Canvas.h"
#include "app/screens/AV11Canvas.h"
#include "app/screens/AV9Canvas.h"
#include "app/screens/CollectableMenuItem.h"
#include "app/screens/CollectableSticker.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/Pref.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Scene.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/touch/KDTouchScale.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/KTouchUIMove.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_MediaPlayer.h"

using namespace platform;
using namespace app;

namespace {

// Waits in the tests are multiples of this length, so a change here scales most of them with it. A
// wait of two lengths, 0.2 s, lets one 0.1 s toggle finish with a whole length to spare.
constexpr float kToggleTime = 0.1f;

KToggle* MakeToggle(const std::string& name, GameObject* parent) {
    auto* t = CreateUIObject(name, parent)->gameObject()->AddComponent<KToggle>();
    t->time = kToggleTime;
    return t;
}
RichTextLabel* MakeLabel(const std::string& name, GameObject* parent) {
    return CreateUIObject(name, parent)->gameObject()->AddComponent<RichTextLabel>();
}
Image* MakeImage(const std::string& name, GameObject* parent) {
    return CreateUIObject(name, parent)->gameObject()->AddComponent<Image>();
}

// The main scene's registry, touch manager and the three pages, as the scene
// builder wires them, with the sample exhibition as content; scenes 2 and 3
// stand for the camera scenes.
class TrailPagesTest : public testing_support::RuntimeTest {
protected:
    // Saved progress goes to this fixture's own temporary directory, so UserProgress.json does not
    // carry over from one test to the next. The content path is the source tree's sample
    // exhibition, the same place ContentFile reads from.
    TrailPagesTest() {
        SceneChanger::applicationIsQuitting = false;
        Application::SetPersistentDataPath(dir.path);
        Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        Data_Controller::ResetForTests();
        // Registers the template under the name SceneChanger itself declares, with a child toggle
        // that runs at the test length. The destructor has to unregister it, since the
        // registration is not tied to the fixture's lifetime.
        ObjectTemplates::Register(SceneChanger::TemplateName, [](GameObject& root) {
            root.AddComponent<SceneChanger>();
            GameObject::Create("Cover", &root)->AddComponent<KToggle>()->time = kToggleTime;
        });
        // The three files must exist and parse, because both the text and the parsed result are
        // dereferenced directly. The pages are filled from these structures, and the tests compare
        // against them too.
        trails.av9 = *Json::FromJson<AV9Data>(*Files::ReadAllText(ContentFile("Trails/AV9.json")));
        trails.av10 = *Json::FromJson<AV10Data>(*Files::ReadAllText(ContentFile("Trails/AV10.json")));
        trails.av11 = *Json::FromJson<AV11Data>(*Files::ReadAllText(ContentFile("Trails/AV11.json")));
    }
    ~TrailPagesTest() override {
        // Shutdown comes first, while the template is still registered and the temporary directory
        // still exists, because members are destroyed only after this body ends. The flag is
        // cleared afterwards so that whatever value the shutdown leaves does not reach the next
        // test.
        rt.Shutdown();
        SceneChanger::applicationIsQuitting = false;
        ObjectTemplates::Unregister(SceneChanger::TemplateName);
        Data_Controller::ResetForTests();
    }

    static std::string ContentFile(const std::string& rel) { return std::string(QM_SOURCE_DIR) + "/content/" + rel; }

    // Loads the main scene; prepare the progress record before this.
    void LoadMain() {
        // A scene's build index is its position in this list: Splash 0, Main 1, QR 2, AR 3. The
        // load below and the calls to StepUntilActive use these numbers, so a new entry must go at
        // the end or they all have to change.
        std::vector<SceneEntry> list;
        list.push_back({"Splash", [](Scene&) {}});
        list.push_back({"Main", [this](Scene&) { BuildMain(); }});
        list.push_back({"QR", [](Scene&) { GameObject::Create("QRMarker"); }});
        list.push_back({"AR", [](Scene&) { GameObject::Create("ARMarker"); }});
        rt.SetBuildList(std::move(list));
        rt.LoadSceneNow(1);
        rt.Step();
    }

    // The player's button and time label, as the scene gives them.
    static void Player(Kest::KUI_MediaPlayer* player) {
        // The listener holds a plain pointer to the player. The button is created under the
        // player's own object, so the two belong to one hierarchy. This link is what lets a test
        // tap the button and reach PlayPause.
        player->timeText = MakeLabel("Time", player->gameObject());
        auto* button = CreateUIObject("PlayPause", player->gameObject())->gameObject()->AddComponent<Kest::KUI_TButton>();
        button->onClick.AddListener([player] { player->PlayPause(); });
        player->playPauseButton = button;
    }

    void BuildMain() {
        // Page and template fields are set only after AddComponent has returned, so nothing that
        // runs inside that call can use them yet. The registry is made first and its fields are
        // filled as the objects they point to come into being.
        auto* pref = GameObject::Create("Registry")->AddComponent<Pref>();
        pref->collectableMenuItemPref = PrefItem::Of<CollectableMenuItem>(
            std::make_shared<ObjectTemplate>("MenuItem", [](GameObject& root) {
                root.AddComponent<RectTransform>();
                auto* item = root.AddComponent<CollectableMenuItem>();
                item->collectableImage = MakeImage("Image", &root);
                item->coverTextToggle = MakeToggle("Cover", &root);
                item->coverText = MakeLabel("Number", item->coverTextToggle->gameObject());
                item->button = root.AddComponent<Kest::KUI_TButton>();
                // The two colours differ so that a test can tell the states apart: a collected
                // item's picture takes clearColour, and an uncollected one takes hideColour, black
                // at half opacity.
                item->clearColour = Color::white();
                item->hideColour = Color(0, 0, 0, 0.5f);
            }));
        pref->collectableStickerPref = PrefItem::Of<CollectableSticker>(
            std::make_shared<ObjectTemplate>("Sticker", [](GameObject& root) {
                root.AddComponent<RectTransform>();
                auto* sticker = root.AddComponent<CollectableSticker>();
                sticker->stickerImage = MakeImage("Image", &root);
                sticker->imageToggle = MakeToggle("Look", &root);
                sticker->KMoveDragDrop = root.AddComponent<Kest::KMoveDragDropUI>();
                // Linking comes after KMoveDragDrop is assigned, because the events that the tests
                // later invoke belong to that component.
                sticker->LinkDragEvents();
            }));
        GameObject* pagesCanvas = CreateUIObject("Pages")->gameObject();
        pagesCanvas->AddComponent<Canvas>();
        auto* raycaster = pagesCanvas->AddComponent<GraphicRaycaster>();
        GameObject* mainCanvas = CreateUIObject("MainCanvas")->gameObject();
        mainCanvas->AddComponent<Canvas>();
        mainRaycaster = mainCanvas->AddComponent<GraphicRaycaster>();
        // The two registry entries point at different raycasters, and the touch manager starts on
        // the main one. The enlarged picture test depends on this: with a single raycaster it
        // could not tell the switch to the page's canvas from the switch back.
        pref->AV9CanvasRaycast = raycaster;
        pref->AV11CanvasRaycast = mainRaycaster;
        pref->collectableMenuParent = CreateUIObject("Menu", pagesCanvas);
        pref->stickerParent = CreateUIObject("Stickers", pagesCanvas);
        touch = GameObject::Create("Touch")->AddComponent<Kest::KTouchManagerBase>();
        touch->currentCanvasRaycaster = mainRaycaster;

        // Audio page.
        GameObject* p9 = CreateUIObject("AV9", pagesCanvas)->gameObject();
        av9 = p9->AddComponent<AV9Canvas>();
        av9->title = MakeLabel("Title", p9);
        av9->info = MakeLabel("Info", p9);
        av9->tapestryID = MakeLabel("ID", p9);
        av9->mainImage = MakeImage("Picture", p9);
        av9->backgroundToggle = MakeToggle("Background", p9);
        av9->QRPanelToggle = MakeToggle("QRPanel", p9);
        av9->enlargeImageBackMov = MakeToggle("EnlargeMov", p9);
        av9->enlargeImageBackFade = MakeToggle("EnlargeFade", p9);
        av9->enlargeImageFade = MakeToggle("EnlargeImageFade", p9);
        // The enlarged picture sits under its fade toggle, and the pinch component is on the
        // picture's own object, so the scale that the tests set and check is that of the picture's
        // transform.
        av9->imageEnlarge = MakeImage("Enlarged", av9->enlargeImageFade->gameObject());
        av9->kDTouchScale = av9->imageEnlarge->gameObject()->AddComponent<Kest::KDTouchScale>();
        GameObject* player9 = CreateUIObject("Player", p9)->gameObject();
        av9->mediaPlayer = player9->AddComponent<Kest::KUI_MediaPlayer>();
        av9->mediaPlayer->audioSource = player9->AddComponent<AudioSource>();
        Player(av9->mediaPlayer.get());

        // Panel page.
        GameObject* p10 = CreateUIObject("AV10", pagesCanvas)->gameObject();
        av10 = p10->AddComponent<AV10Canvas>();
        av10->title = MakeLabel("Title", p10);
        av10->mediaPlayerTitle = MakeLabel("PlayerTitle", p10);
        av10->mainImage = MakeImage("Picture", p10);
        av10->info = MakeLabel("Info", p10);
        av10->date = MakeLabel("Date", p10);
        av10->stichersName = MakeLabel("Stitcher", p10);
        av10->tapestryID = MakeLabel("ID", p10);
        av10->backgroundToggle = MakeToggle("Background", p10);
        GameObject* player10 = CreateUIObject("Player", p10)->gameObject();
        av10->mediaPlayer = player10->AddComponent<Kest::KUI_MediaPlayer>();
        av10->mediaPlayer->audioSource = player10->AddComponent<AudioSource>();
        Player(av10->mediaPlayer.get());

        // Kids' trail page.
        GameObject* p11 = CreateUIObject("AV11", pagesCanvas)->gameObject();
        av11 = p11->AddComponent<AV11Canvas>();
        av11->splashCanvasToggle = MakeToggle("Splash", p11);
        av11->tapestryTrailID = MakeLabel("TrailID", p11);
        av11->tapestryID = MakeLabel("ID", p11);
        av11->clueText = MakeLabel("Clue", p11);
        av11->panelImage = MakeImage("Picture", p11);
        av11->backgroundToggle = MakeToggle("Collectables", p11);
        av11->sidePanelToggle = MakeToggle("SidePanel", p11);
        av11->emptyListToggle = MakeToggle("Empty", p11);
        av11->binToggle = MakeToggle("Bin", p11);
        av11->binPropmt = MakeToggle("BinPrompt", p11);
        av11->deleteHoverToggle = MakeToggle("BinHover", p11);
        av11->HTUPrompt = MakeToggle("HTU", p11);
        av11->dragPinchPromptToggle = MakeToggle("MovePrompt", p11);
        // Both hand toggles share this parent. The tests reach it through the fade toggle's parent
        // and check whether the whole hand is active, not just one of its toggles.
        GameObject* hand = CreateUIObject("Hand", p11)->gameObject();
        av11->HandRotateFadeToggle = MakeToggle("HandFade", hand);
        av11->HandRotateLoopToggle = MakeToggle("HandLoop", hand);
        av11->touchDisableImage = CreateUIObject("TouchBlock", p11)->gameObject();
    }

    // Panels are counted from zero in file order, and at() throws when the content holds fewer
    // panels than a test asks for.
    const KidsTrailData& Kids(size_t i) const { return *trails.av11.tapestryData.data.at(i); }
    // Reads the file again instead of asking AppData::Data(), so a check through this proves that
    // the change was saved and not just made in memory. Something must have saved progress earlier
    // in the test, or there is no file to read.
    AppData StoredProgress() {
        return *Json::FromJson<AppData>(*Files::ReadAllText(dir.File("UserProgress.json")));
    }
    // Steps at most 120 times and stops as soon as the wanted scene is active, so a change that
    // never happens gives false instead of hanging the test. If the scene is already active, no
    // step is taken.
    bool StepUntilActive(int index) {
        for (int i = 0; i < 120 && SceneManager::GetActiveScene().buildIndex() != index; ++i) rt.Step();
        return SceneManager::GetActiveScene().buildIndex() == index;
    }
    // Tests treat the result as parallel to the trail's panels, with items[0] standing for
    // Kids(0). They therefore rely on the search returning items in the order FillCollectableList
    // made them.
    std::vector<CollectableMenuItem*> MenuItems() {
        std::vector<CollectableMenuItem*> out;
        for (auto* item : FindObjectsOfType<CollectableMenuItem>()) out.push_back(item);
        return out;
    }
    // Collected: the first two panels of the kids' trail.
    void CollectTwo() {
        // Changes the live record and saves it as well, so both agree when the scene is built.
        // Panels from index 2 on stay uncollected, which gives the tests a locked item to compare
        // with.
        AppData& d = AppData::Data();
        d.CollectAV11Panel(Kids(0).id, Kids(0).title);
        d.CollectAV11Panel(Kids(1).id, Kids(1).title);
        AppData::SaveData();
    }

    testing_support::TempDir dir;
    struct {
        AV9Data av9;
        AV10Data av10;
        AV11Data av11;
    } trails;
    // These pointers are null until LoadMain has run BuildMain, and they do not own what they
    // point to. A second LoadMain in the same test replaces them, so copies taken before it must
    // not be used afterwards.
    Kest::KTouchManagerBase* touch = nullptr;
    GraphicRaycaster* mainRaycaster = nullptr;
    AV9Canvas* av9 = nullptr;
    AV10Canvas* av10 = nullptr;
    AV11Canvas* av11 = nullptr;
};

TEST_F(TrailPagesTest, TheAudioPageFillsFromAPanelAndShowsTheCodePanelOnlyWithoutACode) {
    LoadMain();
    auto panel = trails.av9.tapestryData.data.at(2);
    av9->setData(panel);
    EXPECT_EQ(av9->data, panel);
    EXPECT_EQ(av9->title->text(), panel->title);
    EXPECT_EQ(av9->info->text(), panel->tapestry_info);
    EXPECT_EQ(av9->tapestryID->text(), Pref::IDToString(panel->id));
    ASSERT_NE(av9->mainImage->sprite(), nullptr);
    EXPECT_EQ(av9->mainImage->sprite()->name(), panel->mainImage);
    ASSERT_NE(av9->imageEnlarge->sprite(), nullptr);
    // Requires a wider sprite than the page's own, so showing the same picture in both places
    // would fail here.
    EXPECT_GT(av9->imageEnlarge->sprite()->rect().width, av9->mainImage->sprite()->rect().width);
    ASSERT_NE(av9->mediaPlayer->audioClip, nullptr);
    EXPECT_EQ(av9->mediaPlayer->audioClip->name(), panel->audioFile);
    EXPECT_FALSE(av9->mediaPlayer->isPlaying);

    // Each case checks the toggle straight after setData, with no step between. Progress must
    // already be exactly 1 or 0, which means the code panel is set at once and not animated.
    struct Case {
        const char* code;
        bool panelShown;
        const char* logged;
    } cases[] = {{"QR_AV9_02", false, "Is not null"}, {"", true, "Is null"}};
    for (const auto& c : cases) {
        // Works on a copy so that the loaded content keeps its own code for the other checks.
        auto copy = std::make_shared<AudioDataAV9>(*panel);
        copy->QRCodeName = c.code;
        // Earlier setData calls have logged too. Without clearing, a message from a previous call
        // could satisfy this case's check.
        log.messages.clear();
        av9->setData(copy);
        EXPECT_EQ(av9->QRPanelToggle->isOpen, c.panelShown) << c.code;
        EXPECT_EQ(av9->QRPanelToggle->progress, c.panelShown ? 1.0f : 0.0f) << c.code;
        EXPECT_TRUE(log.Contains(LogType::Log, c.logged)) << c.code;
    }

}

// A panel whose sound is missing must not offer the previous panel's narration.
TEST_F(TrailPagesTest, APanelWithoutItsSoundClearsThePlayer) {
    LoadMain();
    auto panel = trails.av9.tapestryData.data.at(0);
    for (Kest::KUI_MediaPlayer* player : {av9->mediaPlayer.get(), av10->mediaPlayer.get()}) {
        bool isAv9 = player == av9->mediaPlayer.get();
        SCOPED_TRACE(isAv9 ? "audio page" : "panel page");
        // Fills whichever page is under test with the same panel and only the sound name changed,
        // so a difference in the player can come only from the sound.
        auto show = [&](const std::string& sound) {
            auto copy = std::make_shared<AudioDataAV9>(*panel);
            copy->audioFile = sound;
            if (isAv9) av9->setData(copy);
            else av10->setData(copy);
        };
        show(panel->audioFile);
        // The narration is really running when the unknown sound arrives, so the checks below
        // cover stopping it as well as dropping its clip from both the player and its audio
        // source.
        player->Play();
        rt.StepSeconds(0.5);
        ASSERT_TRUE(player->isPlaying);
        show("NoSuchSound");
        EXPECT_EQ(player->audioClip, nullptr);
        EXPECT_EQ(player->audioSource->clip(), nullptr);
        EXPECT_NE(player->audioSource->state(), platform::PlayState::Playing);
        EXPECT_FALSE(player->isPlaying);
        EXPECT_EQ(player->timeText->text(), "--:--");
        EXPECT_FALSE(player->playPauseButton->interactable);
        // A tap on the switched-off button plays nothing.
        player->playPauseButton->OnButtonCliked();
        rt.StepSeconds(0.5);
        EXPECT_NE(player->audioSource->state(), platform::PlayState::Playing);
        EXPECT_EQ(player->timeText->text(), "--:--");
        // The next panel with a sound switches the player back on.
        show(panel->audioFile);
        EXPECT_TRUE(player->playPauseButton->interactable);
        // With a clip loaded and nothing playing, the label shows the clip's full length, in place
        // of the dashes used when there is no clip.
        EXPECT_EQ(player->timeText->text(), Kest::KUI_MediaPlayer::FormatTime(player->audioClip->length()));
    }
}

TEST_F(TrailPagesTest, TheAudioPageOpensOnceAndLeavesWithTheNarrationRewound) {
    LoadMain();
    av9->setData(trails.av9.tapestryData.data.at(0));
    av9->Show();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FLOAT_EQ(av9->backgroundToggle->progress, 1.0f);
    av9->Show();  // already open: no replay from hidden
    EXPECT_FLOAT_EQ(av9->backgroundToggle->progress, 1.0f);
    av9->mediaPlayer->Play();
    rt.StepSeconds(0.5);
    EXPECT_TRUE(av9->mediaPlayer->isPlaying);
    av9->Hide();
    // Stopping and rewinding are checked before any step, so they must happen inside Hide itself.
    // Only the page object's deactivation waits for the background toggle to close.
    EXPECT_FALSE(av9->mediaPlayer->isPlaying);
    EXPECT_FLOAT_EQ(av9->mediaPlayer->audioSource->time(), 0.0f);
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FALSE(av9->gameObject()->activeSelf());
    // Starts from the inactive object the hide left behind. QuickShow has to activate it and put
    // the background at full progress without a single step.
    av9->QuickShow();
    EXPECT_TRUE(av9->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(av9->backgroundToggle->progress, 1.0f);
}

TEST_F(TrailPagesTest, TheEnlargedPictureTakesTouchesAndClosesAtScaleOne) {
    LoadMain();
    av9->setData(trails.av9.tapestryData.data.at(0));
    av9->QuickShow();
    av9->ShowEnlargedImage();
    EXPECT_EQ(touch->currentCanvasRaycaster.get(), Pref::I()->AV9CanvasRaycast.get());
    EXPECT_TRUE(touch->checkUI);
    EXPECT_TRUE(av9->enlargeImageBackMov->isOpen);
    // The wait is 0.3 s: 0.1 s for the background, 0.1 s for the picture's fade that follows it,
    // and 0.1 s to spare.
    rt.StepSeconds(kToggleTime * 3);
    EXPECT_TRUE(av9->enlargeImageFade->isOpen);  // after the background's fade

    av9->imageEnlarge->transform()->SetLocalScale({1.8f, 1.8f, 1.8f});  // as a pinch leaves it
    // No pinch is simulated, so the scale and the pinch progress are both set by hand. Hiding must
    // put both back, to 1 and 0, or the next opening would start from the old zoom. The touch
    // settings return at once, while the reset is checked after 0.2 s.
    av9->kDTouchScale->progress = 0.8f;
    av9->HideEnlargedImage();
    EXPECT_EQ(touch->currentCanvasRaycaster.get(), mainRaycaster);
    EXPECT_FALSE(touch->checkUI);
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_EQ(av9->imageEnlarge->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(av9->kDTouchScale->progress, 0.0f);
    EXPECT_FALSE(av9->enlargeImageBackMov->isOpen);
    EXPECT_FALSE(av9->enlargeImageFade->isOpen);
}

TEST_F(TrailPagesTest, TheAudioCameraButtonStoresThePanelAndReturnPageThenLoadsSceneTwo) {
    LoadMain();
    auto panel = trails.av9.tapestryData.data.at(3);
    av9->setData(panel);
    av9->QrScaned();
    // QrScaned saves by itself, as the test makes no save call before reading the file.
    AppData stored = StoredProgress();
    ASSERT_NE(stored.av9Unlockables.GetUnlockable(panel->id), nullptr);
    EXPECT_TRUE(stored.av9Unlockables.GetUnlockable(panel->id)->isUnlocked);
    EXPECT_EQ(stored.av9VisitedNumber, 0);  // scanning is not a visit

    av9->GoToQrScene();
    // The file is read before any step, so the selected panel and the return page must be saved
    // ahead of the scene change. The panel is stored with its fields, not just its id, which is
    // why audioFile2 is compared too.
    stored = StoredProgress();
    EXPECT_EQ(stored.retutnFromPage, AVType::AV9);
    ASSERT_NE(stored.selectedAV9Audio, nullptr);
    EXPECT_EQ(stored.selectedAV9Audio->id, panel->id);
    EXPECT_EQ(stored.selectedAV9Audio->audioFile2, panel->audioFile2);
    EXPECT_TRUE(log.Contains(LogType::Log, "Changing Scene"));
    EXPECT_TRUE(StepUntilActive(2));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "QR");
}

TEST_F(TrailPagesTest, ThePanelPageFillsStitcherAndDateAndOnlyHasUnlockedUnlocks) {
    LoadMain();
    struct Case {
        const char* stitcher;
        const char* date;
        const char* stitcherText;
        const char* dateText;
    } cases[] = {{"Ada Marsh", "1791", "Stitcher: Ada Marsh", "Date: 1791"}, {"", "", "Stitcher: ", "Date: "}};
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the edits out of the shared content. The label is a
        // fixed prefix followed by the field, so a date of 1791 reads "Date: 1791".
        auto panel = std::make_shared<AudioData>(*trails.av10.tapestryData.data.at(5));
        panel->stitcherName = c.stitcher;
        panel->date = c.date;
        av10->setData(panel);
        EXPECT_EQ(av10->stichersName->text(), c.stitcherText);
        EXPECT_EQ(av10->date->text(), c.dateText);
        EXPECT_EQ(av10->title->text(), panel->title);
        EXPECT_EQ(av10->mediaPlayerTitle->text(), panel->title);
        EXPECT_EQ(av10->tapestryID->text(), Pref::IDToString(panel->id));
        ASSERT_NE(av10->mainImage->sprite(), nullptr);
        EXPECT_EQ(av10->mainImage->sprite()->name(), panel->mainImage);
        ASSERT_NE(av10->mediaPlayer->audioClip, nullptr);
    }
    const int id = av10->data->id;
    // Looks up the live record on each call and counts a missing entry as locked, since the panel
    // may have no entry before it is unlocked.
    auto unlocked = [&] {
        const KUnlockable* e = AppData::Data().av10Unlockables.GetUnlockable(id);
        return e && e->isUnlocked;
    };
    av10->Show();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_TRUE(log.Contains(LogType::Log, "Show AV10 Page"));
    // Showing the page, even with its animation finished, must not unlock the panel. Only the
    // HasUnlocked call that follows does, and it also writes the file.
    EXPECT_FALSE(unlocked());
    av10->HasUnlocked();
    EXPECT_TRUE(unlocked());
    EXPECT_TRUE(StoredProgress().av10Unlockables.GetUnlockable(id)->isUnlocked);
    av10->Hide();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FALSE(av10->gameObject()->activeSelf());
}

TEST_F(TrailPagesTest, ThePromptObjectsFollowTheirFlagsWhenThePageIsMade) {
    for (bool prompted : {false, true}) {
        // The record is reset and the flags are saved before the scene loads, because the page
        // takes its starting state from them. In the first pass the flags are false and all five
        // objects are active; in the second they are true and all five are inactive.
        Data_Controller::ResetForTests();
        AppData& d = AppData::Data();
        d.AV11HTUPrompted = d.AV11StickerMovePrompt = d.AV11BinPrompted = prompted;
        AppData::SaveData();
        LoadMain();
        EXPECT_EQ(av11->HTUPrompt->gameObject()->activeSelf(), !prompted);
        EXPECT_EQ(av11->touchDisableImage->activeSelf(), !prompted);
        EXPECT_EQ(av11->dragPinchPromptToggle->gameObject()->activeSelf(), !prompted);
        EXPECT_EQ(av11->HandRotateFadeToggle->transform()->parent()->gameObject()->activeSelf(), !prompted);
        EXPECT_EQ(av11->binPropmt->gameObject()->activeSelf(), !prompted);
    }
}

TEST_F(TrailPagesTest, TheKidsSplashFillsItsClueAndTheCameraButtonLoadsSceneThree) {
    LoadMain();
    auto panel = trails.av11.tapestryData.data.at(4);
    av11->Setdata(panel);
    // Its number as on its card and sticker (panel 12 is the fifth sticker), its name beneath.
    ASSERT_NE(panel->id, panel->trailNumber);
    // The assertion above makes sure this panel's id and trail number differ. If they were equal,
    // a page showing the wrong one would still pass.
    EXPECT_EQ(av11->tapestryTrailID->text(), Pref::IDToString(panel->id));
    EXPECT_EQ(av11->tapestryID->text(), panel->title);
    EXPECT_EQ(av11->clueText->text(), "Clue: " + panel->summary);
    ASSERT_NE(av11->panelImage->sprite(), nullptr);
    av11->ShowSplash();
    EXPECT_TRUE(log.Contains(LogType::Log, "Show AV11 Splash Page"));
    av11->GoToARScene();
    // As with the audio page's camera button, the chosen panel and the return page are already on
    // disk before the first step of the scene change.
    AppData stored = StoredProgress();
    EXPECT_EQ(stored.retutnFromPage, AVType::AV11);
    ASSERT_NE(stored.selectedAV11Panel, nullptr);
    EXPECT_EQ(stored.selectedAV11Panel->id, panel->id);
    EXPECT_EQ(stored.selectedAV11Panel->collectableImage, panel->collectableImage);
    EXPECT_TRUE(StepUntilActive(3));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "AR");
}

TEST_F(TrailPagesTest, WithNothingCollectedTheSidePanelShowsTheEmptyNoticeAndNoPrompt) {
    LoadMain();
    av11->FillCollectableList(trails.av11);
    const auto items = MenuItems();
    ASSERT_EQ(items.size(), trails.av11.tapestryData.data.size());
    for (auto* item : items) {
        EXPECT_TRUE(item->coverTextToggle->isOpen);
        EXPECT_FALSE(item->button->interactable);
        EXPECT_EQ(item->collectableImage->color(), item->hideColour);
    }
    // Every panel has its entry now, saved.
    EXPECT_EQ(StoredProgress().av11Unlockables.data.size(), trails.av11.tapestryData.data.size());
    av11->ShowCollectable();
    // The panel callback is called directly, without waiting for the side panel to slide in. With
    // nothing collected it opens the empty notice and leaves the how-to-use flag unset, so the
    // prompt is still available once there is something to place.
    av11->OnPanelShow();
    EXPECT_TRUE(touch->checkUI);
    EXPECT_TRUE(av11->emptyListToggle->isOpen);
    EXPECT_FALSE(av11->HTUPrompt->isOpen);
    EXPECT_TRUE(log.Contains(LogType::Log, "Empty collectable list!"));
    EXPECT_FALSE(StoredProgress().AV11HTUPrompted);
    // An uncollected item's click only hides the how-to-use prompt.
    items[0]->OnPrimaryClick();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_TRUE(FindObjectsOfType<CollectableSticker>().empty());
    EXPECT_FALSE(av11->HTUPrompt->gameObject()->activeSelf());
    av11->OnPanelHide();
    EXPECT_FALSE(av11->emptyListToggle->isOpen);
    // The touch manager's UI check was switched on when the collectables were shown, and it has to
    // be off again once the page is hidden.
    av11->OnHide();
    EXPECT_FALSE(touch->checkUI);
}

TEST_F(TrailPagesTest, TheHowToUsePromptShowsOnceAndHidesItselfAfterFiveSeconds) {
    CollectTwo();
    LoadMain();
    av11->FillCollectableList(trails.av11);
    av11->QuickShowCollectable();
    EXPECT_FLOAT_EQ(av11->backgroundToggle->progress, 1.0f);
    // The background is open at once but the side panel follows later. The checks sit on both
    // sides of that delay: still closed at 0.4 s, open at 0.6 s.
    rt.StepSeconds(0.4);
    EXPECT_FALSE(av11->sidePanelToggle->isOpen);  // slides in half a second later
    rt.StepSeconds(0.2);
    EXPECT_TRUE(av11->sidePanelToggle->isOpen);
    av11->OnPanelShow();
    EXPECT_FALSE(av11->emptyListToggle->isOpen);
    EXPECT_TRUE(av11->HTUPrompt->isOpen);
    EXPECT_TRUE(StoredProgress().AV11HTUPrompted);
    // Counted from OnPanelShow, this reaches 4.6 s, when the prompt must still be open. The next
    // wait brings it to 5.6 s, past the 0.1 s fade in, the five seconds and the 0.1 s fade out, so
    // the object must be inactive too.
    rt.StepSeconds(kToggleTime + 4.5);
    EXPECT_TRUE(av11->HTUPrompt->isOpen);
    rt.StepSeconds(1.0);
    EXPECT_FALSE(av11->HTUPrompt->isOpen);
    EXPECT_FALSE(av11->HTUPrompt->gameObject()->activeSelf());
    av11->OnPanelHide();
    av11->OnPanelShow();  // not again
    EXPECT_FALSE(av11->HTUPrompt->isOpen);
}

TEST_F(TrailPagesTest, StickersArePlacedWithTheMovePromptOnceAndBinnedBackToThePool) {
    CollectTwo();
    LoadMain();
    av11->FillCollectableList(trails.av11);
    EXPECT_FALSE(av11->collectablesEmpty);
    const auto items = MenuItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_FALSE(items[0]->coverTextToggle->isOpen);
    EXPECT_TRUE(items[0]->button->interactable);
    EXPECT_EQ(items[0]->collectableImage->color(), items[0]->clearColour);
    EXPECT_EQ(items[0]->coverText->text(), Pref::IDToString(Kids(0).id));
    EXPECT_FALSE(items[2]->button->interactable);

    av11->ShowCollectable();
    // Adds up to 0.1 + 0.25 + 0.1 + 0.1 = 0.55 s, by which time the side panel must have opened.
    // The click below needs it open, because the new sticker appears only after the panel has
    // closed again.
    rt.StepSeconds(kToggleTime + 0.25 + kToggleTime + 0.1);
    ASSERT_TRUE(av11->sidePanelToggle->isOpen);
    items[0]->OnPrimaryClick();
    EXPECT_TRUE(log.Contains(LogType::Log, "Collectable Clicked " + Kids(0).title));
    auto stickers = FindObjectsOfType<CollectableSticker>();
    ASSERT_EQ(stickers.size(), 1u);
    CollectableSticker* first = stickers[0];
    EXPECT_EQ(first->transform()->parent(), Pref::I()->stickerParent.get());
    ASSERT_NE(first->stickerImage->sprite(), nullptr);
    EXPECT_EQ(first->stickerImage->sprite()->name(), Kids(0).collectableImage);
    EXPECT_FALSE(first->imageToggle->isOpen);  // waits for the side panel
    // The 0.15 s covers the side panel's 0.1 s close, after which the sticker and the move prompt
    // open. It is short enough that the hand is still moving, so the touch block must still be
    // active.
    rt.StepSeconds(kToggleTime * 1.5);
    EXPECT_TRUE(first->imageToggle->isOpen);
    EXPECT_TRUE(av11->dragPinchPromptToggle->isOpen);
    EXPECT_TRUE(StoredProgress().AV11StickerMovePrompt);
    EXPECT_TRUE(av11->touchDisableImage->activeSelf());
    // The hand fades in, loops twice, fades out; then touches are free again.
    rt.StepSeconds(kToggleTime * 2 * 2 + kToggleTime * 4);
    // The wait above is 0.8 s: 0.4 s for the two loops and 0.4 s for the fades and some slack.
    EXPECT_FALSE(av11->touchDisableImage->activeSelf());
    EXPECT_FALSE(av11->dragPinchPromptToggle->gameObject()->activeSelf());
    EXPECT_FALSE(av11->HandRotateFadeToggle->transform()->parent()->gameObject()->activeSelf());

    // The first touch shows the bin and its prompt; later ones only the bin.
    first->KMoveDragDrop->onTouch.Invoke();
    // Invoking the drag component's events stands in for a finger, and the links made in
    // LinkDragEvents carry them on to the page.
    EXPECT_TRUE(av11->binToggle->isOpen);
    EXPECT_TRUE(av11->binPropmt->isOpen);
    EXPECT_TRUE(StoredProgress().AV11BinPrompted);
    first->KMoveDragDrop->onTouchRelease.Invoke();  // away from the bin
    EXPECT_FALSE(av11->binToggle->isOpen);
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FALSE(av11->binPropmt->gameObject()->activeSelf());
    EXPECT_TRUE(first->gameObject()->activeSelf());

    // A second sticker: no move prompt.
    av11->sidePanelToggle->QuickShow();
    // The first click closed the side panel, so it is put back open without animation before this
    // click, and the second sticker goes through the same close and appear sequence.
    items[1]->OnPrimaryClick();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FALSE(av11->dragPinchPromptToggle->isOpen);
    ASSERT_EQ(FindObjectsOfType<CollectableSticker>().size(), 2u);
    first->KMoveDragDrop->onTouch.Invoke();
    EXPECT_FALSE(av11->binPropmt->isOpen);

    // Over the bin: the highlight; dropped there, the sticker goes back to the pool.
    first->KMoveDragDrop->isTriggered = true;
    // The event only opens the highlight, while the release goes by isTriggered. With the flag
    // false, the earlier release left the sticker in place; with it true, the same event sends the
    // sticker back.
    first->KMoveDragDrop->onDragAreaTriggered.Invoke();
    EXPECT_TRUE(av11->deleteHoverToggle->isOpen);
    first->KMoveDragDrop->onTouchRelease.Invoke();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_EQ(FindObjectsOfType<CollectableSticker>().size(), 1u);
    av11->sidePanelToggle->QuickShow();
    items[0]->OnPrimaryClick();
    rt.StepSeconds(kToggleTime * 2);
    EXPECT_TRUE(first->gameObject()->activeSelf());  // the pool's sticker again
    // A reused sticker must come out of the pool reset. If isTriggered were still true, its next
    // release would bin it again, wherever it was dropped.
    EXPECT_FALSE(first->KMoveDragDrop->isTriggered);
    EXPECT_EQ(first->transform()->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
