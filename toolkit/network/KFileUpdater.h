#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "toolkit/network/DownloadStatus.h"

namespace platform {
class HttpRequest;
}

// A date and time of day as a file-name stamp gives it; year 1 when there is none.
struct KDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const KDateTime&) const = default;
    // "dd/MM/yyyy HH:mm:ss"
    std::string ToString() const;
};

// A remote file's or local copy's name taken apart: folders, base name, the stamp
// behind the divider, the extension. "media/Intro_KDIV_25_12_21-14_30_00.mp4".
struct KFileInfo {
    std::string domain;
    std::string withoutDomain;
    std::string dividerString;
    std::string fullURL;
    std::string folderPathFull;
    std::string downloadToLocation;
    std::vector<std::string> folders;
    std::string fileNameFull;
    std::string fileName;
    std::string fileNameWithTimeDate;
    std::string extension;
    KDateTime timeStamp;

    std::string ToString() const;
};

struct KFileNameParser {
    static KFileInfo ParseFile(const std::string& _fullURL, const std::string& _domain, const std::string& _divider);
    // The 17-character stamp ("dd_MM_yy?HH_mm_ss"); none when it is not one.
    static std::optional<KDateTime> ParseStamp(const std::string& stamp);
    // Folders that stay inside the data folder: plain names only. For a URL, it
    // must also start with the domain.
    static bool IsSafe(const KFileInfo& info, std::string* why);
};

class KDownloadTask;
using KDownloadFinished = std::function<void(Kest::DownloadStatus)>;

// One running download of a file. It streams into "<target>.part" and replaces
// the target only after a complete answer; an update deletes the old copy after.
class KDownloadTask : public std::enable_shared_from_this<KDownloadTask> {
public:
    platform::TaskHandle downloadTask;
    std::shared_ptr<platform::HttpRequest> webRequest;
    KDownloadFinished downloadFinishedAction;

    // 0 to 1.
    float progress() const;
    const std::string& target() const { return target_; }

    static std::shared_ptr<KDownloadTask> Start(platform::Component* mono, const std::string& url,
                                                const std::string& saveLocation, bool overwrite,
                                                std::optional<KFileInfo> oldFile, KDownloadFinished finished);

protected:
    std::optional<KFileInfo> oldFileInfo;

private:
    static platform::FrameTask Run(std::shared_ptr<KDownloadTask> self, std::string url, bool overwrite);
    void Finish(Kest::DownloadStatus status);
    std::string target_;
    bool finished_ = false;
};

struct KFileDownloader {
    static std::shared_ptr<KDownloadTask> DownloadFile(platform::Component* _mono, const std::string& _fileURL,
                                                       const std::string& _saveLocation, bool _shouldOverwrite,
                                                       KDownloadFinished _downloadFinishedAction);
    static std::shared_ptr<KDownloadTask> DownloadFile(platform::Component* _mono, const KFileInfo& _newFileInfo,
                                                       const KFileInfo& _oldFileInfo, bool _shouldOverwrite,
                                                       KDownloadFinished _downloadFinishedAction);
};

// Keeps a local copy of a remote file current by the stamp in its name.
struct KFileUpdater {
    static inline std::string domain;
    static inline std::string dividerString;
    static inline bool shouldDebug = false;

    // None when the local copy is current, or the address is refused.
    static std::shared_ptr<KDownloadTask> UpdateFile(platform::Component* _mono, const std::string& _fileURL,
                                                     const std::string& _dividerString, const std::string& _domain,
                                                     KDownloadFinished _downloadFinishedAction);
    static void CheckForLocalFile(const std::string& _fileURL);
    static bool CreateDirectoryForFile(const KFileInfo& _fileInfo);
};

struct KFileDownloaderManager {
    static std::vector<std::shared_ptr<KDownloadTask>>& activeDownloads();
    static std::shared_ptr<KDownloadTask> UpdateFile(platform::Component* _mono, const std::string& _fileURL,
                                                     const std::string& _dividerString, const std::string& _domain,
                                                     KDownloadFinished _downloadFinishedAction);
    // The average progress of the running downloads; 0 with none.
    static float downloadsProgress();
    static void NetworkTest(platform::Component* _mono, std::function<void(Kest::DownloadStatus)> _networkTestCompleteAction);
    static void RemoveActiveDownload(const KDownloadTask* _downloadTask);

private:
    static platform::FrameTask NetworkTestTask(std::function<void(Kest::DownloadStatus)> done);
};
