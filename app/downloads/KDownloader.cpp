/*
 * Keeps the stored list of downloadable files in step with the server's manifest, and fetches,
 * records and deletes the local copies. DownloadManifest tests the network and hands the answer to
 * TakeManifest, which merges it into the list in AppData. Single requests and whole runs both pass
 * through Enqueue into queue_; Pump moves jobs to running_ while slots are free, and Ended records
 * the result, tells the callers and pumps again. A run lies on top of these jobs and adds up their
 * progress. Changes to the list are written with Save, and paths are checked against the download
 * folder before a copy is kept or deleted.
 */
#include "app/downloads/KDownloader.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "app/downloads/ContentUpdate.h"
#include "app/state/AppData.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "toolkit/network/KNetworkSettings.h"

namespace app {

using Kest::DownloadStatus;
using Kest::KNetwork;
using platform::Debug;

namespace {

// A reference into the shared app data, not a copy: changes made through it are seen by the page
// at once, but last beyond this session only after Save.
KDownloads& List() { return AppData::Data().downloads; }

void Save() {
    if (!AppData::SaveData()) Debug::LogError("DN: the download list could not be saved");
}

// The local mark is ours alone: a manifest never sets it.
KDownload FromServer(KDownload record) {
    // Cleared whatever the server sent; TakeManifest sets both fields again after checking the
    // copy on disk.
    record.downloaded = false;
    record.local_filepath.clear();
    return record;
}

}  // namespace

std::string KDownloader::SaveLocation() { return KNetwork::SaveLocation(); }

bool KDownloader::IsInsideDownloadFolder(const std::string& path) {
    // "null" is what the delete methods write for "no copy", so it is not taken as a relative
    // path.
    if (path.empty() || path == "null") return false;
    std::error_code ec;
    // Both paths are resolved first, so links and ".." parts cannot make an outside path look like
    // an inside one. weakly_canonical also accepts a path whose last parts do not exist yet.
    auto folder = std::filesystem::weakly_canonical(SaveLocation(), ec);
    if (ec) return false;
    auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    // With the folder /data/dl, /data/dl/a/b.mp3 gives "a/b.mp3" and passes, while /data/dl2/b.mp3
    // gives "../dl2/b.mp3" and fails. A plain prefix comparison would let the second through. The
    // folder itself gives "." and is refused, so it can never be deleted as a copy.
    auto rel = target.lexically_relative(folder);
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

std::string KDownloader::FileUrl(const std::string& filepath) const { return KNetwork::UrlOf(productionEndpoint, filepath); }

void KDownloader::Awake() {
    Kest::KNetworkSettings settings = Kest::KNetworkSettings::Load();
    // Values already set on the component win over the settings, where an empty string or a 0
    // means not set. The number of attempts is taken from the settings in any case.
    if (productionEndpoint.empty()) productionEndpoint = settings.contentServerURL;
    if (testEndpoint.empty()) testEndpoint = settings.networkCheckURL;
    if (projectId == 0) projectId = settings.contentProjectId;
    networkAttempts = settings.networkCheckAttempts;
    EnsureNetwork();
}

void KDownloader::EnsureNetwork() {
    // Called ahead of each use of network_, so a method may be called before Awake, and repeated
    // calls keep the same object.
    if (!network_) network_ = std::make_unique<KNetwork>(this);
}

void KDownloader::OnDisable() {
    // The host's tasks have ended without their callbacks: nothing is running.
    for (auto& job : running_)
        for (auto& done : job->done)
            if (done) done(DownloadStatus::REMOTE_FAIL);
    running_.clear();
    queue_.clear();
    // The slot count must fall together with running_; left as it was, Pump would later see slots
    // taken by files that no longer run.
    active_ = 0;
    run_.reset();
}

// ---------------------------------------------------------------- manifest

void KDownloader::DownloadManifest(Success success) {
    EnsureNetwork();
    // The parts are joined as they are, so the endpoint must bring its own closing slash. Project
    // 7 gives the endpoint followed by "upload/get-project/7".
    const std::string manifest = productionEndpoint + "upload/get-project/" + std::to_string(projectId);
    network_->TestNetwork(
        testEndpoint,
        [this, success, manifest](const std::string&, DownloadStatus status) {
            if (status != DownloadStatus::TEST_SUCCESS) {
                // A failed network test has its own text and status, so the page can tell "no
                // network" from a server that gave no usable list, which arrives as REMOTE_FAIL.
                if (success) success("NO NETWORK", DownloadStatus::TEST_FAIL);
                return;
            }
            network_->GetJSON<KDownloads>(manifest, [this, success](const std::string& text, DownloadStatus s) {
                if (s != DownloadStatus::REMOTE_SUCCESS) {
                    if (success) success("", DownloadStatus::REMOTE_FAIL);
                    return;
                }
                TakeManifest(text, success);
            });
        },
        networkAttempts);
}

void KDownloader::TakeManifest(const std::string& wrapped, const Success& success) {
    std::string error;
    // Read in full before the stored list is touched: if the answer cannot be read, the old list
    // and its copies stay as they were.
    auto fresh = platform::Json::FromJson<KDownloads>(wrapped, &error);
    if (!fresh) {
        Debug::LogError("DN: the manifest could not be read: " + error);
        if (success) success("", DownloadStatus::REMOTE_FAIL);
        return;
    }
    KDownloads& list = List();
    // Holds pointers into the old list, so that list must not change until the merge and the
    // deletion below are done.
    std::unordered_map<std::string, const KDownload*> old;
    for (const KDownload& d : list.data) old.emplace(d.filepath, &d);

    KDownloads merged;
    std::unordered_set<std::string> kept;
    for (KDownload& incoming : fresh->data) {
        std::string why;
        // A path that cannot be split costs just its own entry; the rest of the manifest is still
        // taken.
        if (!KNetwork::SplitServerPath(incoming.filepath, &why)) {
            Debug::LogWarning("DN: left out the manifest entry '" + incoming.filepath + "': " + why);
            continue;
        }
        // One record per file: a repeated path would download twice into one place.
        if (!kept.insert(incoming.filepath).second) continue;
        KDownload record = FromServer(std::move(incoming));
        auto was = old.find(record.filepath);
        // A copy is kept if it was marked, the server's updated_at is unchanged, and its file is
        // inside the folder and still on disk. If one of these fails, the record stays "not
        // downloaded" and can be fetched again.
        if (was != old.end() && was->second->downloaded && was->second->updated_at == record.updated_at &&
            IsInsideDownloadFolder(was->second->local_filepath) &&
            platform::Files::Exists(was->second->local_filepath)) {
            record.downloaded = true;
            record.local_filepath = was->second->local_filepath;
        }
        merged.data.push_back(std::move(record));
    }
    // Copies the server dropped or changed are out of date: remove them.
    std::unordered_set<std::string> held;
    // Compared by local path: a file that a kept record still uses stays, even if another old
    // record pointing to it has gone.
    for (const KDownload& m : merged.data)
        if (m.downloaded) held.insert(m.local_filepath);
    for (const KDownload& d : list.data)
        if (d.downloaded && !held.count(d.local_filepath)) DeleteLocal(d.local_filepath);
    // Comes after the deletion, which still needs the old paths. From here on, pointers into the
    // former list are dead.
    list = std::move(merged);
    Save();
    if (success) success("ok", DownloadStatus::REMOTE_SUCCESS);
}

// ---------------------------------------------------------------- downloads

KDownloader::Job* KDownloader::FindJob(const std::string& filepath) {
    for (auto& j : running_)
        if (j->filepath == filepath) return j.get();
    for (auto& j : queue_)
        if (j->filepath == filepath) return j.get();
    return nullptr;
}

// The record passed in serves only to name the server path; the stored record decides. An unknown
// path ends at once with LOCAL_FAIL and a downloaded one with LOCAL_EXISTS, both before this call
// returns.
void KDownloader::DownloadItem(const KDownload& _dl, Percent _progress, Completed _onComplete) {
    const KDownload* stored = nullptr;
    for (const KDownload& d : List().data)
        if (d.filepath == _dl.filepath) stored = &d;
    if (!stored) {
        Debug::LogError("DN: no record for '" + _dl.filepath + "' in the download list");
        if (_onComplete) _onComplete(DownloadStatus::LOCAL_FAIL);
        return;
    }
    if (stored->downloaded) {
        if (_onComplete) _onComplete(DownloadStatus::LOCAL_EXISTS);
        return;
    }
    Debug::Log("DN: Attempting download of file -" + stored->ToString());
    Enqueue(*stored, std::move(_progress), std::move(_onComplete));
}

void KDownloader::DownloadItem(const std::string& _filename, Percent _progress, Completed _onComplete) {
    for (const KDownload& d : List().data) {
        if (d.filename == _filename) {
            // The copy keeps the record readable even if a callback replaces the list it came
            // from.
            KDownload copy = d;
            DownloadItem(copy, std::move(_progress), std::move(_onComplete));
            return;
        }
    }
    Debug::LogError("DN: no file named '" + _filename + "' in the download list");
    if (_onComplete) _onComplete(DownloadStatus::LOCAL_FAIL);
}

void KDownloader::Enqueue(const KDownload& dl, Percent progress, Completed done) {
    // A second request for the same path joins the existing job: its callbacks are added, and one
    // transfer serves both. Empty callbacks are stored as well, which is why they are tested
    // before each call.
    if (Job* job = FindJob(dl.filepath)) {
        job->progress.push_back(std::move(progress));
        job->done.push_back(std::move(done));
        return;
    }
    auto job = std::make_shared<Job>();
    job->filepath = dl.filepath;
    job->size = dl.size;
    job->filename = dl.filename;
    job->progress.push_back(std::move(progress));
    job->done.push_back(std::move(done));
    queue_.push_back(std::move(job));
    Pump();
}

void KDownloader::Pump() {
    EnsureNetwork();
    // No file of the list may be larger than an exhibition may be.
    if (!queue_.empty() && active_ == 0) maxBytes_ = ContentUpdateSettings::Load().contentUpdateMaxBytes;
    while (active_ < kParallelDownloads && !queue_.empty()) {
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        // The job is listed and its slot taken before the transfer starts, because Ended looks in
        // running_ and must find the job there even if the answer comes at once.
        running_.push_back(job);
        ++active_;
        // Progress holds the job weakly, so a late report for a finished job finds nothing and is
        // dropped.
        std::weak_ptr<Job> weak = job;
        const std::string filepath = job->filepath;
        network_->GetDataFile(
            FileUrl(filepath), filepath,
            [this, filepath](const std::string& text, DownloadStatus status) { Ended(filepath, text, status); },
            [weak](float percent) {
                if (auto j = weak.lock())
                    for (auto& p : j->progress)
                        if (p) p(percent);
            },
            // No more than the list says it is, and never more than an exhibition may be.
            job->size > 0 ? std::min(job->size, maxBytes_) : maxBytes_);
    }
}

// Ends one transfer in a fixed order: free the slot, settle the status, store the result, tell the
// callers and start the next file. The callers thus find the list up to date and may ask for more
// files themselves.
void KDownloader::Ended(const std::string& filepath, const std::string& text, DownloadStatus status) {
    std::shared_ptr<Job> job;
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if ((*it)->filepath == filepath) {
            job = *it;
            running_.erase(it);
            break;
        }
    }
    if (!job) return;  // a disable already ended it
    --active_;

    // Searched for afresh, since the manifest may have replaced the list after the job was queued.
    KDownload* record = nullptr;
    for (KDownload& d : List().data)
        if (d.filepath == filepath) record = &d;
    if (status == DownloadStatus::REMOTE_SUCCESS && !IsInsideDownloadFolder(text)) {
        Debug::LogError("DN: a download was saved outside the download folder: " + text);
        status = DownloadStatus::LOCAL_FAIL;
    } else if (status == DownloadStatus::REMOTE_SUCCESS && !record) {
        // The list was replaced while the file came in.
        DeleteLocal(text);
        status = DownloadStatus::LOCAL_FAIL;
    }
    if (status == DownloadStatus::REMOTE_SUCCESS) {
        record->downloaded = true;
        record->local_filepath = text;
        // Saved after each file, so a run that is cut short keeps the files that did arrive.
        Save();
    } else {
        Debug::LogError("Failed to download file: " + filepath + " (" + text + ")");
    }
    // Reports 100 before the end, on success alone; a failed file keeps its last reported
    // progress.
    for (auto& p : job->progress)
        if (p && status == DownloadStatus::REMOTE_SUCCESS) p(100.0f);
    for (auto& done : job->done)
        if (done) done(status);
    Pump();
}

void KDownloader::DownloadAllAssets(Info info, Finished finished) {
    std::vector<std::string> names;
    for (const KDownload& d : List().data)
        if (!d.downloaded) names.push_back(d.filename);
    DownloadAssets(names, std::move(info), std::move(finished));
}

void KDownloader::DownloadAssets(const std::vector<std::string>& filenames, Info info, Finished finished) {
    // A call during a run joins that run: with 3 files going, 2 new ones make it 5, and both
    // callers are told about the whole.
    std::shared_ptr<Run> run = run_;
    if (!run) run = std::make_shared<Run>();
    run->info.push_back(std::move(info));
    run->finished.push_back(std::move(finished));
    std::vector<KDownload> todo;
    for (const std::string& name : filenames) {
        // A name the run has already taken is not counted twice, whether it is repeated in this
        // call or came with an earlier one.
        if (std::find(run->names.begin(), run->names.end(), name) != run->names.end()) continue;
        for (const KDownload& d : List().data) {
            if (d.filename != name || d.downloaded) continue;
            run->names.push_back(name);
            // Kept as copies, since starting downloads below can change the list.
            todo.push_back(d);
            break;
        }
    }
    run->result.files += static_cast<int>(todo.size());
    Save();
    // Happens only for a new run with nothing to fetch. The callers still get 100 percent and a
    // result with zero files, so a waiting prompt can finish.
    if (run->result.files == 0) {
        for (auto& i : run->info)
            if (i) i("", 100.0f);
        for (auto& f : run->finished)
            if (f) f(run->result);
        return;
    }
    // Must be set before the first Enqueue, as the callbacks ignore reports from a run that is not
    // the current one. The total was also raised beforehand, so an early end cannot finish the run
    // too soon.
    run_ = run;
    for (const KDownload& d : todo) {
        std::weak_ptr<Run> weak = run;
        const std::string name = d.filename;
        Enqueue(d, [this, weak, name](float percent) {
            auto r = weak.lock();
            if (r && r == run_) RunFileProgress(name, percent);
        }, [this, weak, name](DownloadStatus s) {
            // A run that was dropped by a disable, or has been followed by a new one, must not
            // count this file in the current run.
            auto r = weak.lock();
            if (!r || r != run_) return;
            RunFileEnded(name, s == DownloadStatus::REMOTE_SUCCESS || s == DownloadStatus::LOCAL_EXISTS);
        });
    }
}

// An ended file counts as 1 and an arriving one as its fraction: with 4 files, 1 ended and 1
// halfway, it is 1.5 of 4, or 37.5. Zero files count as complete, which also avoids dividing by
// zero.
float KDownloader::Run::percent() const {
    if (result.files == 0) return 100.0f;
    float arrived = static_cast<float>(result.ended);
    for (const auto& [name, part] : arriving) arrived += part;
    return std::min(100.0f, 100.0f * arrived / static_cast<float>(result.files));
}

void KDownloader::RunFileProgress(const std::string& filename, float percent) {
    std::shared_ptr<Run> run = run_;
    if (!run || std::find(run->names.begin(), run->names.end(), filename) == run->names.end()) return;
    if (!(percent >= 0)) return;  // NaN or a negative guess of an unknown length
    run->arriving[filename] = std::min(percent, 100.0f) / 100.0f;
    const float overall = run->percent();
    for (auto& i : run->info)
        if (i) i(filename, overall);
}

void KDownloader::RunFileEnded(const std::string& filename, bool ok) {
    std::shared_ptr<Run> run = run_;
    ++run->result.ended;
    // The fraction goes as the ended count rises; otherwise the file would be counted twice.
    run->arriving.erase(filename);
    // A failed file still counts as ended, so one failure does not keep the run from finishing.
    if (!ok) run->result.failed.push_back(filename);
    const float percent = run->percent();
    for (auto& i : run->info)
        if (i) i(filename, percent);
    if (run->result.ended < run->result.files) return;
    // Cleared before the finish callbacks, so a callback that starts another download opens a new
    // run instead of joining this finished one.
    run_.reset();
    for (auto& f : run->finished)
        if (f) f(run->result);
}

// ---------------------------------------------------------------- local copies

bool KDownloader::DeleteLocal(const std::string& path) {
    if (!IsInsideDownloadFolder(path)) {
        if (!path.empty() && path != "null")
            Debug::LogWarning("DN: left alone a recorded path outside the download folder: " + path);
        return false;
    }
    if (!platform::Files::Exists(path)) return false;
    return platform::Files::Delete(path);
}

std::vector<KDownload> KDownloader::GetDownloadedAssets() const {
    std::vector<KDownload> out;
    for (const KDownload& d : List().data) {
        // The mark alone is not enough: the file may have been removed from outside, so its place
        // and presence are checked each time. The records themselves are not changed here.
        if (!d.downloaded || d.local_filepath == "null") continue;
        if (IsInsideDownloadFolder(d.local_filepath) && platform::Files::Exists(d.local_filepath))
            out.push_back(d);
        else
            Debug::LogWarning("DN: Found a file that is flaged as downloaded but dosn't exist on disk.");
    }
    return out;
}

void KDownloader::DestroyDownloadedAssets() {
    for (KDownload& d : List().data) {
        if (!d.downloaded) continue;
        // The mark goes only when the deletion succeeded, so a file that could not be deleted is
        // still known and can be tried again.
        if (DeleteLocal(d.local_filepath)) {
            d.downloaded = false;
            d.local_filepath = "null";
        }
    }
    Save();
}

bool KDownloader::DestroyDownloadedAsset(const std::string& filename) {
    for (KDownload& d : List().data) {
        if (d.filename != filename || !d.downloaded) continue;
        // The result tells whether a file was deleted now, so it is false for a copy that had
        // already gone, even though its mark is cleared below.
        bool deleted = DeleteLocal(d.local_filepath);
        // A copy that is gone already is no longer downloaded either.
        if (deleted || !platform::Files::Exists(d.local_filepath)) {
            d.downloaded = false;
            d.local_filepath = "null";
            Save();
        }
        return deleted;
    }
    return false;
}

void KDownloader::ClearAssets() {
    // The copies go first, because their paths are known only from the list that is emptied next.
    DestroyDownloadedAssets();
    List() = KDownloads{};
    Save();
}

void KDownloader::Upload(const std::string& _filepath, KNetwork::TextResult result, const std::string& _type) {
    EnsureNetwork();
    network_->UploadData(productionEndpoint, _filepath, std::move(result), _type, false);
}

void KDownloader::UploadFileOnly(const std::string& _filepath, KNetwork::TextResult result, const std::string& _type) {
    EnsureNetwork();
    network_->UploadDataFileOnly(productionEndpoint, _filepath, std::move(result), _type, false);
}

}  // namespace app
