/*
 * Drives SelfieUI through a small scene built by a fixture, stepping the runtime by frames or
 * seconds, then checks what is left behind: canvas and object states, the capture's pixels, files
 * in temporary folders and logged errors. The fixture points the data folder and the pictures
 * folder at temporary directories, so captures and saved copies can be counted. Tests step once
 * before the first photo and let the frame close before the next one. Two plain tests at the end
 * check how settings are loaded and how the pictures folder is chosen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <optional>

#include "app/selfie/SelfieSettings.h"
#include "app/selfie/SelfieUI.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/services/device/Gallery.h"
#include "platform/services/device/Process.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "ui/UiFixture.h"

using namespace platform;
using app::SelfieUI;
using testing_support::TempDir;

namespace {

// The limits leave room for small colour shifts: 255,0,0 counts as red, while an even blend with
// black, about 128,0,0, does not.
bool IsRed(Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(Color32 c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool IsBlue(Color32 c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool IsWhite(Color32 c) { return c.r > 240 && c.g > 240 && c.b > 240; }

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. had_
        // tells a variable that was unset from one set to an empty value, so the destructor can
        // restore either state.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers here pass string
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The app's canvas to keep (red square, with a blue badge to hide), another
// canvas (green square), a canvas already off, and the selfie's own canvas
// with its white flash and the photo frame on top.
class SelfieTest : public testing_support::UiTest {
protected:
    SelfieTest() : pictures("XDG_PICTURES_DIR", pics.path) {
        Application::SetPersistentDataPath(data.path);
        keep = MakeCanvas("Keep", 0);
        MakeImage("Red", keep->gameObject(), {-200, 0}, {200, 200}, Color(1, 0, 0, 1));
        badge = MakeImage("Badge", keep->gameObject(), {-200, 400}, {200, 200}, Color(0, 0, 1, 1))->gameObject();
        other = MakeCanvas("Other", 1);
        MakeImage("Green", other->gameObject(), {200, 0}, {200, 200}, Color(0, 1, 0, 1));
        off = MakeCanvas("Off", 2);
        MakeImage("OffGreen", off->gameObject(), {200, -400}, {200, 200}, Color(0, 1, 0, 1));
        off->SetEnabled(false);

        // Stays open until the constructor ends, so SelfieUI is added and all its references are
        // set within it.
        Runtime::ConstructionScope scope;
        Canvas* own = MakeCanvas("Selfie", 10);
        auto* flashRect = MakeRect("Flash", own->gameObject(), {0, 0}, {1080, 1920});
        flashRect->gameObject()->AddComponent<Image>()->SetColor(Color::white());
        flash = flashRect->gameObject()->AddComponent<KToggle>();
        // The waits in the tests, such as 20 frames or an extra 0.3 s for closing, are written for
        // these short toggle times; longer ones would need longer waits.
        flash->time = 0.1f;
        auto* frameRect = MakeRect("Frame", own->gameObject(), {0, 0}, {540, 960});
        frame = frameRect->gameObject()->AddComponent<KToggle>();
        frame->time = 0.1f;
        photo = MakeRect("Photo", frameRect->gameObject(), {0, 0}, {540, 960})->gameObject()->AddComponent<RawImage>();
        auto* noteRect = MakeRect("Note", frameRect->gameObject(), {0, -400}, {500, 60});
        note = noteRect->gameObject()->AddComponent<KToggle>();
        note->time = 0.1f;
        noteText = noteRect->gameObject()->AddComponent<RichTextLabel>();
        selfie = own->gameObject()->AddComponent<SelfieUI>();
        selfie->saveMessage.Reset(noteText);
        selfie->tSaveMessage.Reset(note);
        selfie->tFlash.Reset(flash);
        selfie->tShowFrame.Reset(frame);
        selfie->_Photo.Reset(photo);
        selfie->AlbumName = "Quillmoor_Selfie";
        selfie->canvasToKeep.Reset(keep);
        selfie->gameObjectsToHide.emplace_back(badge);
        ownCanvas = own;
    }

    // Takes a photo and steps until the frame is shown.
    void TakeAndWait() {
        // Call this with the frame closed, since one still open from the last photo could end the
        // loop at once. The loop gives up after 120 steps, and a failed assertion here ends only
        // this helper, not the test that called it.
        selfie->TakePhoto();
        for (int i = 0; i < 120 && !(frame->isOpen && !frame->animating); ++i) rt.Step();
        ASSERT_TRUE(frame->isOpen);
    }

    // The order matters: members are built as declared, so pics has its path before pictures puts
    // it into the environment, and the variable is restored before pics is destroyed.
    TempDir data, pics;
    ScopedEnv pictures;
    Canvas* keep = nullptr;
    Canvas* other = nullptr;
    Canvas* off = nullptr;
    Canvas* ownCanvas = nullptr;
    GameObject* badge = nullptr;
    KToggle* flash = nullptr;
    KToggle* frame = nullptr;
    RawImage* photo = nullptr;
    KToggle* note = nullptr;
    RichTextLabel* noteText = nullptr;
    SelfieUI* selfie = nullptr;
};

TEST_F(SelfieTest, TheCaptureHoldsOnlyTheKeptCanvasAndTheFrameShowsIt) {
    rt.Step();
    // The fixture leaves this canvas on; the first step is what turns it off.
    EXPECT_FALSE(ownCanvas->enabled());
    badge->SetActive(false);  // active afterwards whatever it was before
    TakeAndWait();
    auto shot = Texture2D::LoadFromFile(selfie->CaptureFilePath());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 540);
    EXPECT_EQ(shot->height(), 960);
    // Samples the capture at the pixel where a canvas point lands on screen, so the checks below
    // can use the positions the fixture gave its squares.
    auto at = [&](Vector2 canvasPoint) {
        Vector2 p = ScreenAt(canvasPoint);
        return shot->GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(IsRed(at({-200, 0})));                      // the kept canvas
    EXPECT_FALSE(IsBlue(at({-200, 400})));                  // its hidden object
    EXPECT_FALSE(IsGreen(at({200, 0})));                    // another canvas
    EXPECT_FALSE(IsGreen(at({200, -400})));                 // a canvas that was off
    // The frame is 960 high and reaches 480 from the centre, while the flash is 1920 high and
    // reaches 960. At -700 only the flash could paint white.
    EXPECT_FALSE(IsWhite(at({0, -700})));                   // the flash
    // The frame shows the capture; everything is back as it was, the badge active.
    ASSERT_NE(photo->texture(), nullptr);
    EXPECT_EQ(photo->sharedTexture(), selfie->texture);
    EXPECT_EQ(photo->texture()->width(), 540);
    EXPECT_TRUE(keep->enabled());
    EXPECT_TRUE(other->enabled());
    EXPECT_FALSE(off->enabled());
    EXPECT_TRUE(ownCanvas->enabled());
    // The badge was switched off before the photo, so this shows it is set active afterwards
    // rather than returned to its earlier state.
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FALSE(flash->isOpen);
}

TEST_F(SelfieTest, ASecondPhotoReplacesTheFirstAndATapDuringACaptureIsIgnored) {
    rt.Step();
    TakeAndWait();
    auto first = selfie->texture;
    selfie->Dismiss();
    rt.StepFrames(20);
    EXPECT_FALSE(ownCanvas->enabled());
    selfie->TakePhoto();
    rt.StepFrames(8);  // the flash is up, the capture running
    ASSERT_TRUE(selfie->isCapturing());
    selfie->TakePhoto();  // would record the hidden canvases as the ones to give back
    for (int i = 0; i < 120 && !frame->isOpen; ++i) rt.Step();
    ASSERT_TRUE(frame->isOpen);
    EXPECT_NE(selfie->texture, first);
    EXPECT_EQ(photo->sharedTexture(), selfie->texture);
    // Had the second tap been accepted, this canvas would have been recorded as off, and would
    // have stayed off after the capture.
    EXPECT_TRUE(other->enabled());
    EXPECT_TRUE(keep->enabled());
}

TEST_F(SelfieTest, SaveCopiesIntoTheAlbumWithoutOverwritingAndDismissDeletesTheCapture) {
    rt.Step();
    TakeAndWait();
    selfie->Save();
    ASSERT_FALSE(selfie->lastSavedPath().empty());
    const std::string firstSaved = selfie->lastSavedPath();
    EXPECT_EQ(Path::GetDirectoryName(firstSaved), pics.File("Quillmoor_Selfie"));
    const std::string name = Path::GetFileName(firstSaved);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with the album name.
    EXPECT_EQ(name.rfind("Quillmoor_Selfie", 0), 0u) << name;
    EXPECT_EQ(Path::GetExtension(name), ".png");
    auto saved = Texture2D::LoadFromFile(firstSaved);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), 540);
    EXPECT_EQ(saved->height(), 960);
    // The frame says so for a moment, then closes; a tap meanwhile saves nothing twice.
    EXPECT_TRUE(note->isOpen);
    EXPECT_EQ(noteText->text(), SelfieUI::SavedText());
    selfie->Save();
    EXPECT_EQ(Files::ListFiles(pics.File("Quillmoor_Selfie")).size(), 1u);
    // The two waits split the message time: at 80% the frame must still be open, and after the
    // other 20% plus 0.3 s for closing it must be gone.
    rt.StepSeconds(SelfieUI::SavedMessageTime * 0.8f);
    EXPECT_TRUE(frame->isOpen);
    rt.StepSeconds(SelfieUI::SavedMessageTime * 0.2f + 0.3f);
    EXPECT_FALSE(frame->isOpen);
    EXPECT_FALSE(ownCanvas->enabled());

    // A second save in the same second finds the first name taken and keeps it.
    Files::WriteAllText(firstSaved, "an earlier photo");
    TakeAndWait();
    selfie->Save();
    ASSERT_FALSE(selfie->lastSavedPath().empty());
    EXPECT_NE(selfie->lastSavedPath(), firstSaved);
    EXPECT_EQ(*Files::ReadAllText(firstSaved), "an earlier photo");
    EXPECT_EQ(Files::ListFiles(pics.File("Quillmoor_Selfie")).size(), 2u);
    rt.StepSeconds(SelfieUI::SavedMessageTime + 0.3f);

    TakeAndWait();
    EXPECT_FALSE(note->isOpen) << "a new photo starts without the last one's note";
    ASSERT_TRUE(Files::Exists(selfie->CaptureFilePath()));
    selfie->Dismiss();
    EXPECT_FALSE(Files::Exists(selfie->CaptureFilePath()));
    // Still the two saved copies: dismissing removes the capture in the data folder and leaves the
    // album alone.
    EXPECT_EQ(Files::ListFiles(pics.File("Quillmoor_Selfie")).size(), 2u);
}

TEST_F(SelfieTest, AnAlbumNameWithAPathIsRefusedAndItsCaptureStillDismissed) {
    // One SelfieUI serves all the rounds, so each must end dismissed and with time for the frame
    // to close. The name is streamed into the checks to show which round failed.
    for (const char* bad : {"../outside", "a/b", "..", ""}) {
        selfie->AlbumName = bad;
        rt.Step();
        TakeAndWait();
        EXPECT_EQ(Path::GetDirectoryName(selfie->CaptureFilePath()), data.path) << bad;
        EXPECT_TRUE(Files::Exists(selfie->CaptureFilePath())) << bad;
        // Cleared so that the error found below comes from this round's save and not an earlier
        // one.
        log.messages.clear();
        selfie->Save();
        EXPECT_TRUE(selfie->lastSavedPath().empty()) << bad;
        EXPECT_TRUE(log.Contains(LogType::Error, "not saved")) << bad;
        // The visitor is told, and the frame stays for another try, a share or a dismiss.
        rt.StepSeconds(SelfieUI::SavedMessageTime + 0.3f);
        EXPECT_TRUE(frame->isOpen) << bad;
        EXPECT_TRUE(note->isOpen) << bad;
        EXPECT_EQ(noteText->text(), SelfieUI::NotSavedText()) << bad;
        selfie->Dismiss();
        // Checked with no step in between: the note must close within the Dismiss call itself.
        EXPECT_FALSE(note->isOpen) << bad;
        rt.StepFrames(20);
        TakeAndWait();
        selfie->Dismiss();
        EXPECT_FALSE(Files::Exists(selfie->CaptureFilePath())) << bad;
        rt.StepFrames(20);
    }
    EXPECT_TRUE(Files::ListFiles(pics.path).empty());
    // This path resolves to a sibling of the pictures folder, where the first name would have led
    // if it had been used as given.
    EXPECT_FALSE(Files::DirectoryExists(Path::Combine(pics.path, "../outside")));
}

TEST_F(SelfieTest, ShareRunsTheCommandWithTheFileAndTitleAsSeparateArguments) {
    rt.Step();
    TakeAndWait();
    // A title with shell characters reaches the program as one argument.
    const std::string out = data.File("args.txt");
    // With sh -c, the word after the script becomes $0, so "share" is not part of "$@". The loop
    // prints only the arguments added after it, one per line, and a title split at its spaces
    // would show up as several lines.
    selfie->shareCommand = {"sh", "-c", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'", "share"};
    selfie->Share();
    ASSERT_GT(selfie->lastSharePid(), 0);
    // The selfie reaps the program on its own frames.
    for (int i = 0; i < 1000 && Process::TryWait(selfie->lastSharePid()) == std::nullopt; ++i) {
        rt.Step();
        // Stepping need not take real time, but the child process does. 1000 rounds of 10 ms give
        // it at least ten seconds to finish.
        usleep(10000);
    }
    EXPECT_EQ(*Files::ReadAllText(out), selfie->CaptureFilePath() + "\nShare your adventure\n");
    EXPECT_TRUE(frame->isOpen);  // sharing leaves the frame open

    log.messages.clear();
    selfie->shareCommand.clear();
    selfie->Share();
    EXPECT_TRUE(log.Contains(LogType::Error, "no share command"));
    // The log is not cleared again, which works because this failure is matched by a different
    // text from the one before.
    selfie->shareCommand = {"/no/such/share-program"};
    selfie->Share();
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot share"));
}

TEST_F(SelfieTest, ACaptureNeverWrittenGivesTheScreenBackAfterFiveSeconds) {
    rt.Step();
    // A data folder that cannot be made, even by root: the capture file never appears.
    Application::SetPersistentDataPath("/proc/qm-no-data-folder");
    selfie->TakePhoto();
    // The two waits bracket the five-second limit: at 4.0 s the other canvas is still hidden, and
    // at 5.5 s it is back.
    rt.StepSeconds(4.0);
    EXPECT_FALSE(other->enabled());
    rt.StepSeconds(1.5);
    EXPECT_TRUE(other->enabled());
    EXPECT_TRUE(keep->enabled());
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FALSE(selfie->isCapturing());
    rt.StepFrames(20);
    EXPECT_FALSE(flash->isOpen);
    EXPECT_FALSE(frame->isOpen);
    EXPECT_FALSE(ownCanvas->enabled());
    EXPECT_TRUE(log.Contains(LogType::Error, "not written"));
}

TEST(SelfieSettingsTest, TheContentSettingsAndTheDefaults) {
    auto s = app::SelfieSettings::Load(std::string(QM_SOURCE_DIR) + "/content");
    EXPECT_EQ(s.galleryAlbumName, "Quillmoor_Selfie");
    EXPECT_EQ(s.shareCommand, std::vector<std::string>{"xdg-open"});
    TempDir dir;
    // Must exist before the second Load, whose error it has to catch.
    testing_support::LogCapture log;
    // A number where a string is expected gives the default album name and an error naming the
    // key. The share command is missing altogether and loads as an empty list.
    Files::WriteAllText(dir.File("settings.json"), R"({"galleryAlbumName": 3})");
    auto bad = app::SelfieSettings::Load(dir.path);
    EXPECT_EQ(bad.galleryAlbumName, "AR Album");
    EXPECT_TRUE(bad.shareCommand.empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "galleryAlbumName"));
}

TEST(GalleryTest, PicturesFolderFromXdgElseHome) {
    {
        ScopedEnv x("XDG_PICTURES_DIR", "/pics");
        EXPECT_EQ(Gallery::PicturesFolder(), "/pics");
    }
    ScopedEnv x("XDG_PICTURES_DIR", "");
    ScopedEnv h("HOME", "/home/v");
    EXPECT_EQ(Gallery::PicturesFolder(), "/home/v/Pictures");
}

}  // namespace
