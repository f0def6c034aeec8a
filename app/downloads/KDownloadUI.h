#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/downloads/KDownloader.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"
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
    // Each list entry's child of this name shows while its file is downloaded.
    std::string markName = "Mark";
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
    bool busy() const { return busy_; }
    const std::string& status() const { return status_; }

protected:
    void Start() override;

private:
    void ShowConfirm(const std::string& title, const std::string& button, std::function<void()> action);
    void FillList();
    // Marks a run as going and opens the progress prompt at 0 with its "Done" button.
    void ShowProgress();
    void RunDownloads(const std::vector<std::string>& filenames);
    void SetStatus(const std::string& text);
    bool busy_ = false;
    std::string status_;
};

}  // namespace app
