#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/state/KDownloads.h"
#include "platform/core/Component.h"
#include "toolkit/network/DownloadStatus.h"
#include "toolkit/network/KNetwork.h"

namespace app {

// Keeps the progress record's download list in step with the content server:
// fetches the project's manifest after a network check, downloads files into the
// download folder (three at a time) and records where each was saved. Every
// local path it opens, replaces or deletes is checked to lie inside that folder.
class KDownloader : public platform::Component {
public:
    using Success = std::function<void(const std::string&, Kest::DownloadStatus)>;
    using Percent = std::function<void(float)>;
    using Completed = std::function<void(Kest::DownloadStatus)>;
    // A file name and the run's overall percentage: files ended, and the part of
    // each running file that has arrived, over files.
    using Info = std::function<void(const std::string&, float)>;

    // How a download-all run went, once every file of it has ended.
    struct RunResult {
        int files = 0;
        int ended = 0;
        std::vector<std::string> failed;  // file names, in the order they failed
        float percent() const { return files == 0 ? 100.0f : 100.0f * static_cast<float>(ended) / files; }
    };
    using Finished = std::function<void(const RunResult&)>;

    static constexpr int kParallelDownloads = 3;

    // From the deployment settings unless set by the scene.
    std::string productionEndpoint;  // API base, ending in "/"
    std::string testEndpoint;        // network check
    int32_t projectId = 0;
    int32_t networkAttempts = 5;

    // The download folder: the data folder + "/cloud_assets/".
    static std::string SaveLocation();
    // True when `path` names something strictly inside the download folder
    // (after resolving "..", links and the like).
    static bool IsInsideDownloadFolder(const std::string& path);
    // The URL of a server path: each piece percent-encoded, slashes kept.
    std::string FileUrl(const std::string& filepath) const;

    void DownloadManifest(Success success);
    // LOCAL_EXISTS for a record already downloaded, LOCAL_FAIL for one that is
    // not in the list; otherwise queued (or joined to its running download).
    void DownloadItem(const KDownload& _dl, Percent _progress, Completed _onComplete);
    void DownloadItem(const std::string& _filename, Percent _progress, Completed _onComplete);
    // Downloads every unmarked record. A call while a run is going joins it:
    // its callbacks hear the same run.
    void DownloadAllAssets(Info info, Finished finished = nullptr);
    // The same for the named records that are not downloaded yet.
    void DownloadAssets(const std::vector<std::string>& filenames, Info info, Finished finished = nullptr);
    bool runGoing() const { return run_ != nullptr; }
    int activeDownloads() const { return active_; }
    int queuedDownloads() const { return static_cast<int>(queue_.size()); }

    std::vector<KDownload> GetDownloadedAssets() const;
    void DestroyDownloadedAssets();
    // Deletes the saved copy of one record; false when there was none to delete.
    bool DestroyDownloadedAsset(const std::string& filename);
    void ClearAssets();

    void Upload(const std::string& _filepath, Kest::KNetwork::TextResult result, const std::string& _type);
    void UploadFileOnly(const std::string& _filepath, Kest::KNetwork::TextResult result, const std::string& _type);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    struct Job {
        std::string filepath;
        std::string filename;
        int64_t size = 0;  // as the server listed it; 0 when it did not say
        std::vector<Percent> progress;
        std::vector<Completed> done;
    };
    struct Run {
        RunResult result;
        std::vector<Info> info;
        std::vector<Finished> finished;
        std::vector<std::string> names;
        std::map<std::string, float> arriving;  // running files: the part arrived, 0 to 1
        float percent() const;
    };

    void EnsureNetwork();
    void TakeManifest(const std::string& wrapped, const Success& success);
    Job* FindJob(const std::string& filepath);
    void Enqueue(const KDownload& dl, Percent progress, Completed done);
    void Pump();
    void Ended(const std::string& filepath, const std::string& text, Kest::DownloadStatus status);
    void RunFileEnded(const std::string& filename, bool ok);
    void RunFileProgress(const std::string& filename, float percent);
    // Deletes a saved copy if its path is inside the download folder.
    static bool DeleteLocal(const std::string& path);

    std::unique_ptr<Kest::KNetwork> network_;
    int64_t maxBytes_ = 0;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::shared_ptr<Job>> running_;
    int active_ = 0;
    std::shared_ptr<Run> run_;
};

}  // namespace app
