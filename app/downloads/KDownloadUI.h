#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/downloads/KDownloader.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/ui/KUI_Prompt.h"
#include "toolkit/ui/KUI_SelectionSubmitList.h"

namespace app {

// The screen logic over the downloader: a confirmation prompt, a list of the
// server's files (ticked to download, marked once downloaded) and a progress
// prompt that follows the whole run. Prompt actions added here replace the
// ones added before, so a second show never runs an old action twice.
class KDownloadUI : public platform::Component {
public:
    platform::Ref<KDownloader> downloadController;
    platform::Ref<Kest::KUI_PromptBase> confirmPrompt;
    platform::Ref<Kest::KUI_ProgressPrompBase> progressPrompt;
    platform::Ref<Kest::KUI_SelectionSubmitList> selectList;
    // A line under the list: what the page is doing, or what went wrong.
    platform::Ref<platform::TextGraphic> statusText;
    // Each list entry's child of this name shows while its file is downloaded;
    // pressing it opens the file.
    std::string markName = "Mark";
    // Each entry's visible title and its kind and size (the entry's own text
    // keeps the file name, the list's key).
    std::string titleName = "Title";
    std::string detailName = "Detail";
    // Where a downloaded file opens: a prompt with the picture, or the sound
    // playing until it closes.
    platform::Ref<Kest::KUI_PromptBase> viewerPrompt;
    platform::Ref<platform::Image> viewerPicture;
    platform::Ref<platform::AudioSource> viewerSound;
    // The sound's pause and play control: its children "Pause" and "Play" are
    // the icons, one shown at a time.
    platform::Ref<platform::RectTransform> viewerSoundControl;
    // The download flow opens by itself when the scene starts; a page opened
    // from a menu sets this false and calls Open.
    bool beginOnStart = true;

    void BeginSelectDownloads();
    void BeginDownloads();
    std::vector<std::string> GetDownloadableAssets();
    void DownloadFile(const std::string& filename);

    // Fetches the manifest and fills the list (several files can be ticked).
    void Open();
    // Asks, then downloads the named files with the progress prompt.
    void ConfirmDownload(const std::vector<std::string>& filenames);
    // Asks, then deletes every downloaded copy.
    void ConfirmDelete();
    // The confirmation's other button: closes it and brings the list back.
    void Cancel();
    // Fills the list again from the stored download list.
    void Refresh();
    // Shows a downloaded picture or plays a downloaded sound; false (and says
    // why) when the file is not downloaded or cannot be read.
    bool OpenFile(const std::string& filename);
    // A file name as visitors read it, and its kind and size ("Sound · 1.2 MB").
    static std::string TitleOf(const std::string& filename);
    static std::string DetailOf(const KDownload& record);
    // The opened sound: pauses it, or plays it on.
    void ToggleSound();
    bool busy() const { return busy_; }
    const std::string& status() const { return status_; }

protected:
    void Start() override;
    void Update() override;

private:
    void ShowConfirm(const std::string& title, const std::string& button, std::function<void()> action);
    void FillList();
    // Marks a run as going and opens the progress prompt at 0 with its "Done" button.
    void ShowProgress();
    void RunDownloads(const std::vector<std::string>& filenames);
    void SetStatus(const std::string& text);
    void ShowSoundControl(bool playing);
    bool busy_ = false;
    bool listed_ = false;  // the server's list came at least once
    std::string status_;
};

}  // namespace app
