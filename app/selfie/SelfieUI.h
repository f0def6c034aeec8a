#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "app/state/UIStrings.h"

namespace platform {
class Canvas;
class GameObject;
class RawImage;
class RichTextLabel;
class Texture2D;
}  // namespace platform

class KToggle;

namespace app {

struct SelfieSettings;

// A photo of the screen in which only one canvas of the app (and the scene
// behind it) stays visible: a flash, the capture, a frame showing it, and
// saving it to the photo album, sharing it or dismissing it. Sits on its own
// canvas, which holds the flash and the frame.
class SelfieUI : public platform::Component {
public:
    static std::string ShareTitle() { return Tr("selfie.shareTitle"); }
    // How long the capture may take before the screen is given back without a photo.
    static constexpr float CaptureTimeout = 5.0f;
    static constexpr int SettleFrames = 10;
    // What the frame tells the visitor after Save; a saved photo's frame closes after a moment.
    static std::string SavedText() { return Tr("selfie.saved"); }
    static std::string NotSavedText() { return Tr("selfie.notSaved"); }
    static constexpr float SavedMessageTime = 1.2f;

    platform::Ref<platform::Canvas> _Can;
    platform::Ref<KToggle> tFlash;
    platform::Ref<KToggle> tShowFrame;
    platform::Ref<platform::RawImage> _Photo;
    // The line in the frame that says whether Save worked, and its toggle.
    platform::Ref<platform::RichTextLabel> saveMessage;
    platform::Ref<KToggle> tSaveMessage;
    // The album's folder name and the base of the capture file's name; from the settings.
    std::string AlbumName = "AR Album";
    // The sharing program and its leading arguments; from the settings.
    std::vector<std::string> shareCommand;
    platform::Ref<platform::Canvas> canvasToKeep;
    std::vector<platform::Ref<platform::GameObject>> gameObjectsToHide;
    std::vector<platform::Ref<platform::Canvas>> All_Canvases;
    std::vector<bool> CanvasStates;
    std::shared_ptr<platform::Texture2D> texture;

    void ApplySettings(const SelfieSettings& settings);

    void TakePhoto();
    void Save();
    void Share();
    void Dismiss();
    void GetAllCanvases();
    platform::FrameTask TakeSelfie();

    // The capture's file in the persistent data folder.
    std::string CaptureFilePath() const;
    bool isCapturing() const { return capturing_; }
    // Where the last Save put the photo; empty before one succeeded.
    const std::string& lastSavedPath() const { return lastSavedPath_; }
    // The last share program started, -1 when none.
    int lastSharePid() const { return lastSharePid_; }

    // None when the file is missing or not a picture.
    static std::shared_ptr<platform::Texture2D> LoadPNG(const std::string& filePath);
    static std::string GetFileURL(const std::string& path);

protected:
    void Awake() override;
    // Leaving mid-capture ends the routine; the screen must not stay hidden.
    void OnDisable() override;

private:
    std::string CaptureFileName() const;
    void RestoreScene();
    void ShowSaveMessage(const std::string& text);
    void HideSaveMessage();
    platform::FrameTask CloseWhenSeen();
    platform::FrameTask ReapShare(int pid);

    bool capturing_ = false;
    // A saved photo's frame is closing: another tap must not save it twice.
    bool closing_ = false;
    std::string lastSavedPath_;
    int lastSharePid_ = -1;
};

}  // namespace app
