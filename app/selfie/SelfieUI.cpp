/*
 * Takes a selfie and lets the visitor save, share or dismiss it. TakePhoto records the canvas
 * states and shows the flash; the flash's onShow starts TakeSelfie, which hides the rest of the
 * app, captures, restores the screen and hides the flash, whose onHide opens the frame. Save,
 * Share and Dismiss then work on the one capture file, found again by its path. capturing_ covers
 * the time from the tap to the loaded photo, closing_ the pause after a successful save; both
 * refuse a new photo or another save.
 */
#include "app/selfie/SelfieUI.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "app/selfie/SelfieSettings.h"
#include "app/state/Usage.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/services/device/Gallery.h"
#include "platform/services/device/Process.h"
#include "platform/services/render/ScreenCapture.h"
#include "platform/services/render/Texture.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"

namespace app {

using platform::Debug;

// Apply this between selfies: the file's path is worked out from AlbumName at every use, so a
// change while a photo is open would make Save, Share and Dismiss look for another file.
void SelfieUI::ApplySettings(const SelfieSettings& settings) {
    AlbumName = settings.galleryAlbumName;
    shareCommand = settings.shareCommand;
}

void SelfieUI::Awake() {
    _Can = gameObject()->GetComponent<platform::Canvas>();
    if (_Can) _Can->SetEnabled(false);
    if (tShowFrame) tShowFrame->QuickHide();
    // Turning the canvas off here covers both ways the frame closes, Dismiss and CloseWhenSeen.
    if (tShowFrame)
        tShowFrame->onHide.AddListener(
            [this] {
                if (_Can) _Can->SetEnabled(false);
            },
            this);
    if (tFlash) {
        tFlash->onShow.AddListener([this] { StartCoroutine(TakeSelfie()); }, this);
        tFlash->onHide.AddListener(
            [this] {
                if (tShowFrame) tShowFrame->Show();
            },
            this);
    }
}

void SelfieUI::OnDisable() {
    // Without this, leaving during the pause after a save would keep closing_ set, and TakePhoto
    // and Save would refuse from then on.
    closing_ = false;
    if (!capturing_) return;
    capturing_ = false;
    RestoreScene();
}

// The album name comes from the settings, so it only names the file when it is
// a plain name; otherwise the capture still works under a fixed name.
std::string SelfieUI::CaptureFileName() const {
    std::string name = AlbumName + ".png";
    return platform::Path::IsPlainFileName(name) ? name : std::string("Selfie.png");
}

std::string SelfieUI::CaptureFilePath() const {
    return platform::Path::Combine(platform::Application::persistentDataPath(), CaptureFileName());
}

void SelfieUI::GetAllCanvases() {
    // The two lists pair up by index. RestoreScene skips an empty reference but leaves it in
    // place, so the later pairs still match.
    All_Canvases.clear();
    CanvasStates.clear();
    for (platform::Canvas* c : platform::FindObjectsOfType<platform::Canvas>(true)) {
        All_Canvases.emplace_back(c);
        CanvasStates.push_back(c->enabled());
    }
}

void SelfieUI::TakePhoto() {
    // A second tap while the screen is hidden would record the hidden state as
    // the one to give back.
    if (capturing_ || closing_) return;
    // TakeSelfie starts only at the flash's onShow, so the flag is set here to refuse taps in
    // between.
    capturing_ = true;
    HideSaveMessage();
    // Enabled before the snapshot, so that it is recorded as on: RestoreScene then brings it back,
    // and the frame it holds can be seen.
    if (_Can) _Can->SetEnabled(true);
    GetAllCanvases();
    if (tFlash) tFlash->Show();
}

void SelfieUI::RestoreScene() {
    // A canvas that was off before the selfie stays off, because each gets its recorded state and
    // not simply "on".
    for (size_t i = 0; i < All_Canvases.size(); ++i)
        if (All_Canvases[i]) All_Canvases[i]->SetEnabled(CanvasStates[i]);
    for (auto& g : gameObjectsToHide)
        if (g) g->SetActive(true);
}

platform::FrameTask SelfieUI::TakeSelfie() {
    capturing_ = true;
    const std::string file = CaptureFilePath();
    // The wait below takes the file's existence as the sign that the capture is done. A leftover
    // from the last selfie would end it at once and show the old photo.
    if (platform::Files::Exists(file)) platform::Files::Delete(file);
    if (_Photo) _Photo->SetTexture(nullptr);
    texture.reset();

    // The selfie's own canvas is in this list too and goes off with the others unless it is the
    // one to keep, which keeps the flash out of the picture.
    for (auto& c : All_Canvases) {
        if (!c) continue;
        if (c.get() == canvasToKeep.get()) {
            c->SetEnabled(true);
            for (auto& g : gameObjectsToHide)
                if (g) g->SetActive(false);
        } else {
            c->SetEnabled(false);
        }
    }
    // Only the name is passed, while the loop below looks in the persistent data folder, so the
    // capture has to arrive there under the same name.
    platform::ScreenCapture::CaptureScreenshot(CaptureFileName());

    co_await platform::WaitForEndOfFrame{};
    // Unscaled time keeps the timeout running even when the game's time is slowed or paused.
    const double started = platform::Time::unscaledTime();
    while (!platform::Files::Exists(file)) {
        if (platform::Time::unscaledTime() - started >= CaptureTimeout) break;
        co_await platform::WaitForEndOfFrame{};
    }
    const bool written = platform::Files::Exists(file);
    // Comes before the check of the result, so the screen returns whether or not a photo was
    // written.
    RestoreScene();
    if (!written) {
        // Never leave the app hidden behind a flash that waits for nothing.
        Debug::LogError("Selfie: the screen capture was not written within " + std::to_string(CaptureTimeout) + " s",
                        this);
        // A plain Hide would run the onHide listener from Awake and open the frame without a
        // photo.
        if (tFlash)
            tFlash->HideNoCallbacks([this] {
                if (_Can) _Can->SetEnabled(false);
            });
        else if (_Can)
            _Can->SetEnabled(false);
        capturing_ = false;
        co_return;
    }
    // A file can exist before all its bytes are written; these frames give the writer time before
    // LoadPNG reads it.
    for (int i = 0; i < SettleFrames; ++i) co_await platform::WaitForEndOfFrame{};

    texture = LoadPNG(file);
    if (_Photo) _Photo->SetTexture(texture);
    // Cleared before the flash hides, since that opens the frame and Save refuses while capturing_
    // is set.
    capturing_ = false;
    if (tFlash) tFlash->Hide();
}

void SelfieUI::Save() {
    if (closing_ || capturing_) return;
    const std::string file = CaptureFilePath();
    std::string error;
    if (!platform::Files::Exists(file)) {
        Debug::LogError("Selfie: nothing to save, the capture file is missing", this);
    } else if (auto saved = platform::Gallery::SaveImageToGallery(file, AlbumName, AlbumName + "{0}.png", &error)) {
        lastSavedPath_ = *saved;
        usage::SelfieSaved();
        Debug::Log("Selfie saved as " + *saved, this);
        ShowSaveMessage(SavedText());
        // Set before the routine starts, so for the 1.2 seconds of the message another Save, a
        // Share or a new photo is refused.
        closing_ = true;
        StartCoroutine(CloseWhenSeen());
        return;
    } else {
        Debug::LogError("Selfie: not saved: " + error, this);
    }
    // The frame stays, so the visitor can try again, share or dismiss the photo.
    ShowSaveMessage(NotSavedText());
}

void SelfieUI::ShowSaveMessage(const std::string& text) {
    if (saveMessage) saveMessage->SetText(text);
    if (tSaveMessage) tSaveMessage->QuickShow();
}

void SelfieUI::HideSaveMessage() {
    if (tSaveMessage) tSaveMessage->QuickHide();
}

platform::FrameTask SelfieUI::CloseWhenSeen() {
    co_await platform::WaitForSeconds(SavedMessageTime);
    closing_ = false;
    if (tShowFrame) tShowFrame->Hide();
}

void SelfieUI::Share() {
    if (closing_) return;
    if (shareCommand.empty() || shareCommand.front().empty()) {
        Debug::LogError("Selfie: no share command in the settings", this);
        return;
    }
    const std::string file = CaptureFilePath();
    if (!platform::Files::Exists(file)) {
        Debug::LogError("Selfie: nothing to share, the capture file is missing", this);
        return;
    }
    // Works on a copy, so the configured command does not grow with each share. A command of
    // {"send", "-a"} runs as: send -a, the file, the title.
    std::vector<std::string> argv = shareCommand;
    argv.push_back(file);
    argv.push_back(ShareTitle());
    std::string error;
    int pid = platform::Process::Spawn(argv, &error);
    // Stored before the check, so a failed start replaces the previous id with a negative one.
    lastSharePid_ = pid;
    if (pid < 0) {
        Debug::LogError("Selfie: cannot share: " + error, this);
        return;
    }
    StartCoroutine(ReapShare(pid));
}

// The share program runs on its own; collect its exit so it leaves no zombie.
platform::FrameTask SelfieUI::ReapShare(int pid) {
    while (!platform::Process::TryWait(pid)) co_await platform::WaitForSeconds(0.5f);
}

void SelfieUI::Dismiss() {
    // The photo may show a child: a dismissed one must not stay on the device.
    const std::string file = CaptureFilePath();
    // From here on Save and Share find no file and report an error.
    if (platform::Files::Exists(file)) platform::Files::Delete(file);
    HideSaveMessage();
    if (tShowFrame) tShowFrame->Hide();
}

std::shared_ptr<platform::Texture2D> SelfieUI::LoadPNG(const std::string& filePath) {
    if (!platform::Files::Exists(filePath)) return nullptr;
    auto bytes = platform::Files::ReadAllBytes(filePath);
    if (!bytes) return nullptr;
    // The 2 by 2 size is only a starting point for LoadImage to fill. A picture that cannot be
    // decoded is logged; a missing or unreadable file gives null without a message.
    auto tex = platform::Texture2D::Create(2, 2, platform::Path::GetFileNameWithoutExtension(filePath));
    std::string error;
    if (!tex->LoadImage(*bytes, &error)) {
        Debug::LogError("Selfie: cannot read " + filePath + ": " + error);
        return nullptr;
    }
    return tex;
}

std::string SelfieUI::GetFileURL(const std::string& path) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) abs = path;
    std::string url = "file://";
    // The bytes must be unsigned: a negative char is not a valid argument for isalnum and would
    // print as more than two hex digits.
    for (unsigned char c : abs) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            url += buf;
        }
    }
    return url;
}

}  // namespace app
