/*
 * Turns presses on the extra-content page into calls on the downloader, and its answers into
 * prompts, list entries and a status line. Open fetches the manifest and fills the list; ticked
 * names then go through ConfirmDownload to RunDownloads, while BeginDownloads takes the whole list
 * after one confirmation. The records live in AppData, where a new manifest replaces them, so
 * names are read afresh for each fill. busy_ is set when the progress prompt opens and cleared
 * when the run reports its result or the manifest fails. Callbacks into this component hold a Ref
 * and test it, because an answer can come after the component is gone.
 */
#include "app/downloads/KDownloadUI.h"

#include "app/state/AppData.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/render/TextLayout.h"
#include "platform/Transform.h"

namespace app {

using Kest::DownloadStatus;
using platform::Debug;

namespace {

// Server names are shown as they are, never read as markup.
std::string Plain(const std::string& name) { return platform::TextLayout::EscapeRichText(name); }

std::string Files(int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

// Finds the first record with this filename. The pointer leads into the stored list, which a new
// manifest replaces, so use it at once and don't keep it.
const KDownload* Record(const std::string& filename) {
    for (const KDownload& d : AppData::Data().downloads.data)
        if (d.filename == filename) return &d;
    return nullptr;
}

}  // namespace

void KDownloadUI::Start() {
    if (beginOnStart) BeginSelectDownloads();
}

void KDownloadUI::SetStatus(const std::string& text) {
    status_ = text;
    if (statusText) statusText->SetText(text);
}

void KDownloadUI::ShowConfirm(const std::string& title, const std::string& button, std::function<void()> action) {
    if (!confirmPrompt) {
        Debug::LogError("KDownloadUI: no confirmation prompt", this);
        return;
    }
    if (confirmPrompt->mainButton) confirmPrompt->mainButton->onClick.RemoveAllListeners();
    platform::Ref<Kest::KUI_PromptBase> prompt = confirmPrompt;
    confirmPrompt->Show(
        title,
        [prompt, action] {
            // Closed before the work starts, so a second press cannot start it again.
            if (prompt) prompt->Close();
            // Must come before action(): an action that opens this prompt again adds a new button
            // action, which a later removal would take away.
            if (prompt && prompt->mainButton) prompt->mainButton->onClick.RemoveAllListeners();
            action();
        },
        button);
}

// ---------------------------------------------------------------- the flows of the toolkit

void KDownloadUI::BeginSelectDownloads() {
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm("Download All Content", "Download", [self] {
        if (!self || !self->downloadController) return;
        self->downloadController->DownloadManifest([self](const std::string& text, DownloadStatus status) {
            if (!self) return;
            if (status != DownloadStatus::REMOTE_SUCCESS) {
                Debug::LogError("Failed to download manifest");
                // The text is compared with the exact words DownloadManifest passes along with
                // TEST_FAIL, so both places must change together.
                self->SetStatus(text == "NO NETWORK" ? "No connection to the exhibition's server." : "The file list could not be fetched.");
                return;
            }
            if (!self->selectList) return;
            self->selectList->Clear();
            self->selectList->Add(self->GetDownloadableAssets());
            // This form of the list hands over one name per press and downloads it at once,
            // outside any run: busy_ and the progress prompt stay as they are. The null completion
            // is fine because the downloader tests callbacks before it calls them.
            self->selectList->Show([self](const std::string& name) {
                if (self) self->downloadController->DownloadItem(name, [](float) {}, nullptr);
            });
        });
    });
}

void KDownloadUI::BeginDownloads() {
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm("Download All Content", "Download", [self] {
        if (!self || !self->downloadController) return;
        // Opened before the manifest is asked for, so the wait for the server is already visible.
        // RunDownloads opens it again at 0.
        self->ShowProgress();
        self->downloadController->DownloadManifest([self](const std::string& text, DownloadStatus status) {
            if (!self) return;
            if (status != DownloadStatus::REMOTE_SUCCESS) {
                Debug::LogError("DN: Status Fail." + text + " Status: " + Kest::ToString(status));
                // No run was started, so no finish callback will clear the flag or complete the
                // prompt; both have to be done here.
                self->busy_ = false;
                if (auto* p = self->progressPrompt.get()) {
                    p->SetTitle(status == DownloadStatus::TEST_FAIL ? "No connection to the exhibition's server"
                                                                     : "The file list could not be fetched");
                    p->SetProgress(1);
                }
                return;
            }
            std::vector<std::string> all;
            // Names of files already downloaded are passed too, as DownloadAssets leaves those out
            // itself.
            for (const KDownload& d : AppData::Data().downloads.data) all.push_back(d.filename);
            self->RunDownloads(all);
        });
    });
}

std::vector<std::string> KDownloadUI::GetDownloadableAssets() {
    std::vector<std::string> names;
    for (const KDownload& d : AppData::Data().downloads.data) names.push_back(d.filename);
    Debug::Log("DN: FILES FOUND" + std::to_string(names.size()));
    return names;
}

void KDownloadUI::DownloadFile(const std::string& filename) {
    if (downloadController) downloadController->DownloadItem(filename, [](float) {}, [](DownloadStatus) {});
}

// ---------------------------------------------------------------- the page

void KDownloadUI::Open() {
    // Shows the stored list first, so files known from an earlier manifest are there while the
    // server is asked, and still there if it doesn't answer.
    FillList();
    if (!downloadController) return;
    SetStatus("Looking for extra content...");
    platform::Ref<KDownloadUI> self(this);
    downloadController->DownloadManifest([self](const std::string&, DownloadStatus status) {
        if (!self) return;
        if (status == DownloadStatus::REMOTE_SUCCESS) {
            const size_t n = AppData::Data().downloads.data.size();
            self->SetStatus(n == 0 ? "There is no extra content for this exhibition yet."
                                   : "Tick what you would like, then press Download.");
        } else if (status == DownloadStatus::TEST_FAIL) {
            self->SetStatus("No connection to the exhibition's server. Check the Wi-Fi and try again.");
        } else {
            self->SetStatus("The exhibition's server did not send its list of files. Please try again later.");
        }
        // While a run is going the list is left alone; the run's finish callback fills it.
        if (!self->busy_) self->FillList();
    });
}

void KDownloadUI::Refresh() { FillList(); }

void KDownloadUI::Cancel() {
    if (confirmPrompt) {
        confirmPrompt->Close();
        // Drops the refused action, so that no later press of the shared button can run it.
        if (confirmPrompt->mainButton) confirmPrompt->mainButton->onClick.RemoveAllListeners();
    }
    FillList();
}

void KDownloadUI::FillList() {
    if (!selectList) return;
    selectList->Clear();
    platform::Ref<KDownloadUI> self(this);
    selectList->Show([self](const std::vector<std::string>& names) {
        if (self) self->ConfirmDownload(names);
    });
    std::vector<std::string> names;
    for (const KDownload& d : AppData::Data().downloads.data) names.push_back(d.filename);
    selectList->Add(names);
    for (auto& entry : selectList->entries().pool) {
        if (!entry || !entry->gameObject()->activeSelf()) continue;
        // The entry's text is the key back to its record, so it has to equal the filename exactly.
        // An entry without a record gets no mark.
        const KDownload* d = Record(entry->GetText());
        if (platform::Transform* mark = entry->transform()->Find(markName))
            mark->gameObject()->SetActive(d && d->downloaded);
    }
}

void KDownloadUI::ConfirmDownload(const std::vector<std::string>& filenames) {
    std::vector<std::string> wanted;
    // Keeps only names that are still in the list and not yet downloaded. With a, b and c ticked
    // and b downloaded, wanted is a and c, and the prompt asks "Download 2 files?".
    for (const std::string& name : filenames)
        if (const KDownload* d = Record(name); d && !d->downloaded) wanted.push_back(name);
    if (wanted.empty()) {
        SetStatus(filenames.empty() ? "Tick the files you would like first." : "Those files are downloaded already.");
        FillList();
        return;
    }
    std::string title = "Download " + Files(static_cast<int>(wanted.size())) + "?";
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm(title, "Download", [self, wanted] {
        if (self) self->RunDownloads(wanted);
    });
}

void KDownloadUI::ShowProgress() {
    busy_ = true;
    platform::Ref<KDownloadUI> self(this);
    if (auto* p = progressPrompt.get()) {
        // The prompt stays open at the end so the result can be read until Done is pressed.
        // Cancelling is off because nothing here stops a run.
        p->autoClose = false;
        p->canCancel = false;
        if (p->mainButton) p->mainButton->onClick.RemoveAllListeners();
        p->Show("Downloading", [self] {
            if (self && self->progressPrompt) self->progressPrompt->Close();
            if (self) self->Refresh();
        }, "Done");
        p->SetProgress(0);
    }
}

void KDownloadUI::RunDownloads(const std::vector<std::string>& filenames) {
    if (!downloadController) return;
    // Has to come before DownloadAssets, which finishes within the call when there is nothing to
    // fetch. Opened afterwards, the prompt would overwrite the final title and leave busy_ set.
    ShowProgress();
    platform::Ref<KDownloadUI> self(this);
    downloadController->DownloadAssets(
        filenames,
        [self](const std::string& name, float percent) {
            Debug::Log("DN: Updating UI: " + name + " progress: " + std::to_string(percent));
            if (!self || !self->progressPrompt) return;
            // The name is empty when the run had nothing to fetch; the title then stays until the
            // finish callback sets it.
            if (!name.empty()) self->progressPrompt->SetTitle("Downloading - \n" + Plain(name));
            // Done is shown by the finish below, once the titles are final.
            self->progressPrompt->SetProgress(std::min(percent / 100.0f, 0.999f));
        },
        [self](const KDownloader::RunResult& r) {
            if (!self) return;
            self->busy_ = false;
            std::string title;
            if (r.failed.empty()) {
                title = "Downloaded " + Files(r.ended);
            } else {
                // ended counts failures as well, so they are taken off: 5 files, all ended, 2 of
                // them failed, gives "Downloaded 3 of 5 files" followed by the two names.
                title = "Downloaded " + std::to_string(r.ended - static_cast<int>(r.failed.size())) + " of " +
                        Files(r.files) + "\nCould not download: ";
                for (size_t i = 0; i < r.failed.size(); ++i) title += (i ? ", " : "") + Plain(r.failed[i]);
            }
            self->SetStatus(r.failed.empty() ? "Your files are ready." : "Some files could not be downloaded. Try them again later.");
            if (self->progressPrompt) {
                self->progressPrompt->SetTitle(title);
                self->progressPrompt->SetProgress(1);
            }
            self->FillList();
        });
}

void KDownloadUI::ConfirmDelete() {
    if (!downloadController) return;
    // Counts the copies found on disk, not the records marked as downloaded, so the number in the
    // question can be lower than the number of marks.
    const int n = static_cast<int>(downloadController->GetDownloadedAssets().size());
    if (n == 0) {
        SetStatus("Nothing is downloaded yet.");
        return;
    }
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm("Delete " + Files(n) + " from this device?", "Delete", [self] {
        if (!self || !self->downloadController) return;
        self->downloadController->DestroyDownloadedAssets();
        self->SetStatus("Downloaded files deleted.");
        self->FillList();
    });
}

}  // namespace app
