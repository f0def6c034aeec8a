/*
 * Runs a download page: it offers the files in the stored download list, asks before downloading
 * or deleting, follows a run in a progress prompt and opens finished pictures and sounds. Open
 * fills the list and asks the controller for a fresh manifest; ticked names then pass through
 * ConfirmDownload, ShowConfirm and RunDownloads, whose finish callback fills the list again. The
 * list in AppData is shared with the downloader, which changes it, so the page looks records up by
 * file name when it needs them. busy_ spans a run and holds back the refill after a manifest,
 * while listed_ tells an empty tick list from a list that never came.
 */
#include "app/downloads/KDownloadUI.h"

#include <cstdio>

#include "app/state/AppData.h"
#include "app/state/UIStrings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "toolkit/ui/KUI_Button.h"
#include "platform/services/render/TextLayout.h"
#include "platform/core/Transform.h"

namespace app {

using Kest::DownloadStatus;
using platform::Debug;

namespace {

// Server names are shown as they are, never read as markup.
std::string Plain(const std::string& name) { return platform::TextLayout::EscapeRichText(name); }

// One file has its own text key, so 1 uses "extra.files.one", while 0 and 2 both use
// "extra.files.many".
std::string Files(int n) { return Tr(n == 1 ? "extra.files.one" : "extra.files.many", {std::to_string(n)}); }

// The first record with this name, or null. The pointer leads into the shared list and is good
// only until that list is replaced, as a new manifest does, so look it up again instead of keeping
// it across a callback.
const KDownload* Record(const std::string& filename) {
    for (const KDownload& d : AppData::Data().downloads.data)
        if (d.filename == filename) return &d;
    return nullptr;
}

// Units are decimal, in steps of 1000: 999 stays in bytes, 1,234,567 becomes "1.2 MB" and
// 2,500,000,000 becomes "2.5 GB". Kilobytes carry no decimals, so 12,300 gives "12 kB".
std::string SizeText(int64_t bytes) {
    char text[32];
    if (bytes < 1000) return Tr(bytes == 1 ? "extra.bytes.one" : "extra.bytes.many", {std::to_string(bytes)});
    if (bytes < 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1e3);
    } else if (bytes < int64_t{1000} * 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    }
    return text;
}

// rfind with position 0 can match at the very start alone, so it does not search the rest of the
// string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::string KDownloadUI::TitleOf(const std::string& filename) {
    // Without its ending, and with word breaks where the name has underscores,
    // so a long name wraps between words instead of inside one.
    std::string title = filename;
    const size_t dot = title.find_last_of('.');
    // Cuts at the last dot, so "old_town.tar.gz" ends up as "old town.tar". A name whose only dot
    // comes first, such as ".notes", stays whole, since cutting there would leave an empty title.
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    for (char& c : title)
        if (c == '_') c = ' ';
    return title;
}

// Joins kind, size and download mark with middle dots; a size of 0 or less counts as unknown and
// is left out. An "audio/mpeg" record of 1,200,000 bytes that is downloaded gives the sound text,
// "1.2 MB" and the downloaded text.
std::string KDownloadUI::DetailOf(const KDownload& record) {
    std::string kind = StartsWith(record.filetype, "image/")   ? Tr("extra.kind.picture")
                       : StartsWith(record.filetype, "audio/") ? Tr("extra.kind.sound")
                       : StartsWith(record.filetype, "video/") ? Tr("extra.kind.video")
                                                               : Tr("extra.kind.file");
    std::string detail = kind;
    if (record.size > 0) detail += " \u00b7 " + SizeText(record.size);
    if (record.downloaded) detail += " \u00b7 " + Tr("extra.downloaded");
    return detail;
}

void KDownloadUI::Start() {
    if (beginOnStart) BeginSelectDownloads();
}

void KDownloadUI::SetStatus(const std::string& text) {
    // Kept even without a label, so that status() still answers on a page that has no status line.
    status_ = text;
    if (statusText) statusText->SetText(text);
}

// The action runs only from the prompt's button. Without a prompt it is dropped and an error is
// logged, so nothing is downloaded or deleted unasked.
void KDownloadUI::ShowConfirm(const std::string& title, const std::string& button, std::function<void()> action) {
    if (!confirmPrompt) {
        Debug::LogError("KDownloadUI: no confirmation prompt", this);
        return;
    }
    if (confirmPrompt->mainButton) confirmPrompt->mainButton->onClick.RemoveAllListeners();
    // The button's action holds its own reference to the prompt, so it does not need this
    // component to reach it.
    platform::Ref<Kest::KUI_PromptBase> prompt = confirmPrompt;
    confirmPrompt->Show(
        title,
        [prompt, action] {
            // Closed before the work starts, so a second press cannot start it again.
            if (prompt) prompt->Close();
            if (prompt && prompt->mainButton) prompt->mainButton->onClick.RemoveAllListeners();
            action();
        },
        button);
}

// ---------------------------------------------------------------- the flows of the toolkit

void KDownloadUI::BeginSelectDownloads() {
    // The manifest can arrive long after this call, when the component may be gone. The callbacks
    // therefore hold a Ref and test it before use instead of capturing this.
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm(Tr("extra.downloadAll"), Tr("extra.download"), [self] {
        if (!self || !self->downloadController) return;
        self->downloadController->DownloadManifest([self](const std::string& text, DownloadStatus status) {
            if (!self) return;
            if (status != DownloadStatus::REMOTE_SUCCESS) {
                Debug::LogError("Failed to download manifest");
                // The text must match the literal that DownloadManifest passes when its network
                // test fails; other failures come with an empty text and fall to the second
                // message.
                self->SetStatus(text == "NO NETWORK" ? Tr("extra.noNetwork") : Tr("extra.noList"));
                return;
            }
            if (!self->selectList) return;
            self->selectList->Clear();
            self->selectList->Add(self->GetDownloadableAssets());
            self->selectList->Show([self](const std::string& name) {
                if (self) self->downloadController->DownloadItem(name, [](float) {}, nullptr);
            });
        });
    });
}

void KDownloadUI::BeginDownloads() {
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm(Tr("extra.downloadAll"), Tr("extra.download"), [self] {
        if (!self || !self->downloadController) return;
        // The prompt opens before the manifest is asked for, so the wait is visible and busy_ is
        // already set. RunDownloads calls ShowProgress once more, which starts the prompt again at
        // 0.
        self->ShowProgress();
        self->downloadController->DownloadManifest([self](const std::string& text, DownloadStatus status) {
            if (!self) return;
            if (status != DownloadStatus::REMOTE_SUCCESS) {
                Debug::LogError("DN: Status Fail." + text + " Status: " + Kest::ToString(status));
                // A failed manifest never reaches RunDownloads, whose finish would clear busy_, so
                // it has to be cleared here.
                self->busy_ = false;
                if (auto* p = self->progressPrompt.get()) {
                    p->SetTitle(status == DownloadStatus::TEST_FAIL ? Tr("extra.noNetworkTitle")
                                                                     : Tr("extra.noListTitle"));
                    // Full progress brings up the Done button. The prompt cannot be cancelled, so
                    // leaving it below 1 would keep the visitor in it.
                    p->SetProgress(1);
                }
                return;
            }
            std::vector<std::string> all;
            // Files that are downloaded already may be in this list: DownloadAssets skips them.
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
    // Without a progress prompt or a message: both callbacks are empty, and the new mark shows the
    // next time the list is filled.
    if (downloadController) downloadController->DownloadItem(filename, [](float) {}, [](DownloadStatus) {});
}

// ---------------------------------------------------------------- the page

void KDownloadUI::Open() {
    // The stored list is shown first, so files downloaded earlier can be opened while the manifest
    // is on its way or when there is no network.
    FillList();
    if (!downloadController) return;
    SetStatus(Tr("extra.looking"));
    platform::Ref<KDownloadUI> self(this);
    downloadController->DownloadManifest([self](const std::string&, DownloadStatus status) {
        if (!self) return;
        if (status == DownloadStatus::REMOTE_SUCCESS) {
            // Set for an empty list too: the server did answer, and ConfirmDownload may then say
            // that nothing was ticked.
            self->listed_ = true;
            const size_t n = AppData::Data().downloads.data.size();
            self->SetStatus(n == 0 ? Tr("extra.none")
                                   : Tr("extra.tick"));
        } else if (status == DownloadStatus::TEST_FAIL) {
            self->SetStatus(Tr("extra.offline"));
        } else {
            self->SetStatus(Tr("extra.noFiles"));
        }
        // During a run the list is left as it is; the run's finish callback fills it with the
        // final marks.
        if (!self->busy_) self->FillList();
    });
}

void KDownloadUI::Refresh() { FillList(); }

void KDownloadUI::Cancel() {
    if (confirmPrompt) {
        confirmPrompt->Close();
        // The refused action is taken off the button, so it cannot run when the prompt is used for
        // another question.
        if (confirmPrompt->mainButton) confirmPrompt->mainButton->onClick.RemoveAllListeners();
    }
    FillList();
}

void KDownloadUI::FillList() {
    if (!selectList) return;
    selectList->Clear();
    platform::Ref<KDownloadUI> self(this);
    // The submit action is set afresh at each fill and hands over all ticked names at once, unlike
    // the one in BeginSelectDownloads, which takes a single name.
    selectList->Show([self](const std::vector<std::string>& names) {
        if (self) self->ConfirmDownload(names);
    });
    std::vector<std::string> names;
    for (const KDownload& d : AppData::Data().downloads.data) names.push_back(d.filename);
    selectList->Add(names);
    for (auto& entry : selectList->entries().pool) {
        // Entries are pooled, so the pool can hold inactive ones from a longer list before; they
        // have no file now and are passed over.
        if (!entry || !entry->gameObject()->activeSelf()) continue;
        // The entry's own text is the raw file name and serves as the key for the record. The
        // readable title goes into a child label, so changing the title's form does not break the
        // lookup.
        const std::string filename = entry->GetText();
        const KDownload* d = Record(filename);
        if (platform::Transform* t = entry->transform()->Find(titleName))
            if (auto* label = t->GetComponent<platform::RichTextLabel>()) label->SetText(TitleOf(filename));
        if (platform::Transform* t = entry->transform()->Find(detailName))
            if (auto* label = t->GetComponent<platform::RichTextLabel>()) label->SetText(d ? DetailOf(*d) : "");
        if (platform::Transform* mark = entry->transform()->Find(markName)) {
            mark->gameObject()->SetActive(d && d->downloaded);
            if (auto* open = mark->GetComponent<Kest::KUI_TButton>()) {
                // A reused entry may still carry the listener of the file it showed before;
                // without this, one press would open both files.
                open->onClick.RemoveAllListeners();
                open->onClick.AddListener([self, filename] {
                    if (self) self->OpenFile(filename);
                });
            }
        }
    }
}

// Drops names that are not in the list or are downloaded already before asking. With three ticked
// and one of them downloaded, the question speaks of two files and the same two are passed on.
void KDownloadUI::ConfirmDownload(const std::vector<std::string>& filenames) {
    std::vector<std::string> wanted;
    for (const std::string& name : filenames)
        if (const KDownload* d = Record(name); d && !d->downloaded) wanted.push_back(name);
    if (wanted.empty()) {
        // With no list from the server there was nothing to tick: the reason stays.
        if (filenames.empty() && !listed_ && AppData::Data().downloads.data.empty()) return;
        // Two cases end here: nothing was ticked, or what was ticked left nothing to fetch.
        SetStatus(filenames.empty() ? Tr("extra.tickFirst") : Tr("extra.already"));
        FillList();
        return;
    }
    std::string title = Tr("extra.confirm", {Files(static_cast<int>(wanted.size()))});
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm(title, Tr("extra.download"), [self, wanted] {
        if (self) self->RunDownloads(wanted);
    });
}

void KDownloadUI::ShowProgress() {
    busy_ = true;
    platform::Ref<KDownloadUI> self(this);
    if (auto* p = progressPrompt.get()) {
        // The prompt must stay open until Done is pressed, because its title will carry the
        // result, including the names of failed files.
        p->autoClose = false;
        p->canCancel = false;
        if (p->mainButton) p->mainButton->onClick.RemoveAllListeners();
        p->Show(Tr("extra.downloading"), [self] {
            if (self && self->progressPrompt) self->progressPrompt->Close();
            if (self) self->Refresh();
        }, Tr("common.done"));
        p->SetProgress(0);
    }
}

void KDownloadUI::RunDownloads(const std::vector<std::string>& filenames) {
    // Checked before ShowProgress: without a controller no finish callback would come, and busy_
    // would stay set behind a prompt stuck at 0.
    if (!downloadController) return;
    ShowProgress();
    platform::Ref<KDownloadUI> self(this);
    // The percent given to the first callback covers the whole run, from 0 to 100, while the
    // prompt counts from 0 to 1. So 50 becomes 0.5, and 100 is held at 0.999 until the second
    // callback sets 1.
    downloadController->DownloadAssets(
        filenames,
        [self](const std::string& name, float percent) {
            Debug::Log("DN: Updating UI: " + name + " progress: " + std::to_string(percent));
            if (!self || !self->progressPrompt) return;
            // The name is empty when the run had nothing to fetch; the title then stays as
            // ShowProgress set it.
            if (!name.empty()) self->progressPrompt->SetTitle(Tr("extra.downloadingName", {Plain(name)}));
            // Done is shown by the finish below, once the titles are final.
            self->progressPrompt->SetProgress(std::min(percent / 100.0f, 0.999f));
        },
        [self](const KDownloader::RunResult& r) {
            if (!self) return;
            self->busy_ = false;
            std::string title;
            if (r.failed.empty()) {
                title = Tr("extra.downloadedAll", {Files(r.ended)});
            } else {
                // The ended count includes failures, so they are taken off: 5 ended with 2 failed
                // reads as 3 out of 5 files, followed by the two names.
                title = Tr("extra.downloadedSome",
                           {std::to_string(r.ended - static_cast<int>(r.failed.size())), Files(r.files)});
                for (size_t i = 0; i < r.failed.size(); ++i) title += (i ? ", " : "") + Plain(r.failed[i]);
            }
            self->SetStatus(r.failed.empty() ? Tr("extra.ready") : Tr("extra.someFailed"));
            if (self->progressPrompt) {
                self->progressPrompt->SetTitle(title);
                self->progressPrompt->SetProgress(1);
            }
            // Brings in the new download marks, whether or not some files failed.
            self->FillList();
        });
}

bool KDownloadUI::OpenFile(const std::string& filename) {
    const KDownload* d = Record(filename);
    // The recorded path comes from stored data, so it must lie inside the download folder before
    // anything is read from it.
    if (!d || !d->downloaded || !KDownloader::IsInsideDownloadFolder(d->local_filepath)) {
        SetStatus(Tr("extra.notYet"));
        return false;
    }
    std::string error;
    // The kind comes from the record's file type, not from the ending of the name. Types other
    // than images and sounds are turned down below.
    const bool picture = StartsWith(d->filetype, "image/");
    const bool sound = StartsWith(d->filetype, "audio/");
    if (picture) {
        auto texture = platform::Texture2D::LoadFromFile(d->local_filepath, &error);
        // A missing viewer counts as a failure just like an unreadable file, and the error text
        // may then be empty.
        if (!texture || !viewerPicture) {
            Debug::LogError("DN: could not open " + d->local_filepath + ": " + error);
            SetStatus(Tr("extra.badPicture"));
            return false;
        }
        viewerPicture->preserveAspect = true;
        viewerPicture->SetSprite(platform::Sprite::FromTexture(std::move(texture)));
        viewerPicture->gameObject()->SetActive(true);
        if (viewerSoundControl) viewerSoundControl->gameObject()->SetActive(false);
    } else if (sound) {
        auto clip = platform::AudioClip::LoadFromFile(d->local_filepath, &error);
        if (!clip || !viewerSound) {
            Debug::LogError("DN: could not open " + d->local_filepath + ": " + error);
            SetStatus(Tr("extra.badSound"));
            return false;
        }
        if (viewerPicture) viewerPicture->gameObject()->SetActive(false);
        viewerSound->SetClip(std::move(clip));
        viewerSound->Play();
        ShowSoundControl(true);
    } else {
        SetStatus(Tr("extra.cannotOpen"));
        return false;
    }
    // The file is already shown or playing at this point, so a page without a viewer prompt still
    // counts it as opened.
    if (!viewerPrompt) return true;
    if (viewerPrompt->mainButton) viewerPrompt->mainButton->onClick.RemoveAllListeners();
    platform::Ref<KDownloadUI> self(this);
    viewerPrompt->Show(
        Plain(TitleOf(filename)),
        [self] {
            if (!self) return;
            // The sound plays on its own source, apart from the prompt, so closing has to stop it.
            if (self->viewerSound) self->viewerSound->Stop();
            if (self->viewerPrompt) self->viewerPrompt->Close();
        },
        Tr("common.close"));
    return true;
}

void KDownloadUI::ShowSoundControl(bool playing) {
    if (!viewerSoundControl) return;
    viewerSoundControl->gameObject()->SetActive(true);
    // The Pause icon shows while the sound plays, and Play otherwise. Update reads the Pause
    // icon's state to learn that a sound was playing, so the two must stay opposite.
    if (platform::Transform* pause = viewerSoundControl->Find("Pause")) pause->gameObject()->SetActive(playing);
    if (platform::Transform* play = viewerSoundControl->Find("Play")) play->gameObject()->SetActive(!playing);
}

void KDownloadUI::ToggleSound() {
    if (!viewerSound || !viewerSound->clip()) return;
    if (viewerSound->isPlaying()) {
        viewerSound->Pause();
    } else {
        viewerSound->Play();
    }
    // The state is read back from the source, so the icon shows what really happened if Play did
    // not start.
    ShowSoundControl(viewerSound->isPlaying());
}

void KDownloadUI::Update() {
    // A sound that played to its end offers to play again.
    if (viewerSound && viewerSoundControl && viewerSoundControl->gameObject()->activeSelf()) {
        platform::Transform* pause = viewerSoundControl->Find("Pause");
        // A visible Pause icon over a silent source means the sound ran out. A pause through
        // ToggleSound has already swapped the icons, so it does not match, and after the swap here
        // the test fails until the next play.
        if (pause && pause->gameObject()->activeSelf() && !viewerSound->isPlaying()) ShowSoundControl(false);
    }
}

void KDownloadUI::ConfirmDelete() {
    if (!downloadController) return;
    // Counts copies that are really on disk, not just marks in the list, so the number in the
    // question matches what can be deleted.
    const int n = static_cast<int>(downloadController->GetDownloadedAssets().size());
    if (n == 0) {
        SetStatus(Tr("extra.nothing"));
        return;
    }
    platform::Ref<KDownloadUI> self(this);
    ShowConfirm(Tr("extra.deleteConfirm", {Files(n)}), Tr("extra.delete"), [self] {
        if (!self || !self->downloadController) return;
        self->downloadController->DestroyDownloadedAssets();
        self->SetStatus(Tr("extra.deleted"));
        self->FillList();
    });
}

}  // namespace app
