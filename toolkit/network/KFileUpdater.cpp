#include "toolkit/network/KFileUpdater.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/services/net/Http.h"
#include "toolkit/network/CMSDownloader.h"
#include "toolkit/network/KNetworkStatus.h"

using platform::Debug;
using platform::Files;
using platform::Path;

namespace {

void Say(const std::string& text) {
    if (KFileUpdater::shouldDebug) Debug::Log(text);
}

void EraseAll(std::string& s, const std::string& what) {
    // An empty search text is found at every position and erases nothing, so the loop below would
    // not end without this return.
    if (what.empty()) return;
    // The search goes on from the point of removal, so a match formed across the gap that starts
    // earlier stays: taking "ab" out of "aabb" leaves "ab".
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string LastComponent(const std::string& path) {
    size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = LastComponent(path);
    size_t dot = name.rfind('.');
    // The extension keeps its dot and is the last one only: "a.mp4.part" gives ".part". A name
    // whose only dot comes first, such as ".cache", has none.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Compares resolved paths, so ".." steps and links in the part that exists are followed before the
// test. The closing slash on the folder keeps "/data2/a" from counting as inside "/data"; it also
// means that the folder itself is not inside itself.
bool Inside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec).lexically_normal().string();
    auto f = std::filesystem::weakly_canonical(folder, ec).lexically_normal().string();
    if (!f.empty() && f.back() != '/') f += '/';
    return p.rfind(f, 0) == 0;
}

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2000, since 400
// divides the year, but 28 in 1900.
int DaysIn(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string KDateTime::ToString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", day, month, year, hour, minute, second);
    return text;
}

std::optional<KDateTime> KFileNameParser::ParseStamp(const std::string& s) {
    // The fixed length comes first because the separator tests below index straight into the text.
    // In "25_12_21-14_30_00" the numbers start at 0, 3, 6, 9, 12 and 15; the character at 8,
    // between date and time, may be anything.
    if (s.size() != 17) return std::nullopt;
    // Reads two digits as a number, or gives -1 if either is not a digit, so the fields can be
    // read in a row and tested together afterwards.
    auto two = [&](size_t at) -> int {
        if (at + 1 >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
            !std::isdigit(static_cast<unsigned char>(s[at + 1])))
            return -1;
        return (s[at] - '0') * 10 + (s[at + 1] - '0');
    };
    if (s[2] != '_' || s[5] != '_' || s[11] != '_' || s[14] != '_') return std::nullopt;
    KDateTime t;
    t.day = two(0);
    t.month = two(3);
    int yy = two(6);
    t.hour = two(9);
    t.minute = two(12);
    t.second = two(15);
    if (t.day < 0 || t.month < 0 || yy < 0 || t.hour < 0 || t.minute < 0 || t.second < 0) return std::nullopt;
    // Two-digit years as day-first British dates read them: up to 49 in this century.
    t.year = yy <= 49 ? 2000 + yy : 1900 + yy;
    // The month is tested before DaysIn is called, which relies on it. The year must be complete
    // by now too, or 29_02 could not be judged.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.month, t.year)) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

// Takes addresses and local paths alike, so that both can be compared field by field. It does not
// reject anything: IsSafe has to pass the result before its folders are used on disk.
KFileInfo KFileNameParser::ParseFile(const std::string& _fullURL, const std::string& _domain,
                                     const std::string& _divider) {
    KFileInfo f;
    f.domain = _domain;
    f.dividerString = _divider;
    f.fullURL = _fullURL;
    f.withoutDomain = _fullURL;
    // An address loses its domain and a local path loses the data folder, so a remote file and its
    // local copy come out with the same folders.
    if (_fullURL.find("http") != std::string::npos) EraseAll(f.withoutDomain, _domain);
    else EraseAll(f.withoutDomain, platform::Application::persistentDataPath());

    std::string piece;
    // A piece becomes a folder only when a separator follows it, so the file name at the end is
    // left out. Leading and doubled separators give empty pieces, which are dropped:
    // "/media//Intro.mp4" yields just "media".
    for (char c : f.withoutDomain) {
        if (IsSeparator(c)) {
            if (!piece.empty()) f.folders.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    for (size_t i = 0; i < f.folders.size(); ++i) f.folderPathFull += (i ? "/" : "") + f.folders[i];
    f.downloadToLocation = Path::Combine(platform::Application::persistentDataPath(), f.folderPathFull);
    f.fileNameFull = LastComponent(_fullURL);
    f.fileNameWithTimeDate = f.fileNameFull;
    f.extension = ExtensionOf(_fullURL);

    std::string stamp;
    // An empty divider would be found at position 0 and make the whole address the stamp; it is
    // treated as not present instead.
    size_t divider = _divider.empty() ? std::string::npos : _fullURL.find(_divider);
    if (divider != std::string::npos) {
        std::string withoutExtension = _fullURL;
        EraseAll(withoutExtension, f.extension);
        size_t from = divider + _divider.size();
        if (withoutExtension.size() > from) stamp = withoutExtension.substr(from);
    }
    // The base name is what remains of the full name. With the divider "_KDIV_",
    // "Intro_KDIV_25_12_21-14_30_00.mp4" becomes "Intro_KDIV_.mp4", then "Intro.mp4", then
    // "Intro". The stamp goes first, then the divider, then the extension.
    f.fileName = f.fileNameFull;
    EraseAll(f.fileName, stamp);
    EraseAll(f.fileName, _divider);
    EraseAll(f.fileName, f.extension);
    // A missing or malformed stamp becomes the default date in year 1, so two files without a
    // readable stamp compare as equal.
    f.timeStamp = ParseStamp(stamp).value_or(KDateTime{});
    return f;
}

// Gives the first reason for refusal in why, which may be null. The domain test is for addresses
// only, and an empty domain refuses them; local paths go straight to the name tests.
bool KFileNameParser::IsSafe(const KFileInfo& info, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (info.fullURL.find("http") != std::string::npos &&
        (info.domain.empty() || info.fullURL.rfind(info.domain, 0) != 0))
        return fail("'" + info.fullURL + "' does not start with the domain '" + info.domain + "'");
    for (const auto& f : info.folders)
        if (!Path::IsPlainFileName(f) || f.find(':') != std::string::npos)
            return fail("'" + f + "' is not a plain folder name");
    if (!Path::IsPlainFileName(info.fileNameFull)) return fail("'" + info.fileNameFull + "' is not a plain file name");
    // The added "/x" stands for a file in the folder. Without it, a file that belongs directly in
    // the data folder would be refused, because Inside does not count the folder itself.
    if (!Inside(info.downloadToLocation + "/x", platform::Application::persistentDataPath()))
        return fail("the folder lies outside the data folder");
    return true;
}

std::string KFileInfo::ToString() const {
    std::string out = "Parsed File = \n";
    auto line = [&](const char* name, const std::string& value) { out += std::string("\t ") + name + " = " + value + "\n"; };
    line("domain", domain);
    line("withoutDomain", withoutDomain);
    line("divider", dividerString);
    line("fullURL", fullURL);
    line("folderPathFull", folderPathFull);
    line("folderToDownloadTo", downloadToLocation);
    out += "\t folders : \n";
    for (const auto& f : folders) out += "\t\t " + f + "\n";
    line("fileNameFull", fileNameFull);
    line("fileName", fileName);
    line("fileNameWithTimeDate", fileNameWithTimeDate);
    line("extension", extension);
    line("timeStamp", timeStamp.ToString());
    return out;
}

// ---------------------------------------------------------------- downloads

float KDownloadTask::progress() const { return webRequest ? webRequest->progress() : (finished_ ? 1.0f : 0.0f); }

// Returns a task even when it cannot start. In those two cases the finished action has already
// been called by the time the caller gets the task, and no coroutine was started for it.
std::shared_ptr<KDownloadTask> KDownloadTask::Start(platform::Component* mono, const std::string& url,
                                                    const std::string& saveLocation, bool overwrite,
                                                    std::optional<KFileInfo> oldFile, KDownloadFinished finished) {
    auto task = std::make_shared<KDownloadTask>();
    task->downloadFinishedAction = std::move(finished);
    task->oldFileInfo = std::move(oldFile);
    const std::string name = LastComponent(url);
    if (!Path::IsPlainFileName(name)) {
        Debug::LogWarning("KFileDownloader: '" + url + "' names no plain file; nothing downloaded");
        task->Finish(Kest::DownloadStatus::REMOTE_FAIL);
        return task;
    }
    // The local name is the last part of the address, stamp included, so a new version gets a new
    // file name beside the old one.
    task->target_ = Path::Combine(saveLocation, name);
    if (!mono) {
        Debug::LogWarning("KFileDownloader: no host for " + url);
        task->Finish(Kest::DownloadStatus::REMOTE_FAIL);
        return task;
    }
    task->downloadTask = mono->StartCoroutine(Run(task, url, overwrite));
    return task;
}

platform::FrameTask KDownloadTask::Run(std::shared_ptr<KDownloadTask> self, std::string url, bool overwrite) {
    // Whatever ends the task (its host switched off included) takes it off the list.
    struct Leave {
        KDownloadTask* task;
        ~Leave() { KFileDownloaderManager::RemoveActiveDownload(task); }
    } leave{self.get()};

    if (Files::Exists(self->target_)) {
        if (!overwrite) {
            Debug::LogWarning("KFileDownloader : File already exists and overwrite is not enabled...");
            self->Finish(Kest::DownloadStatus::LOCAL_EXISTS);
            co_return;
        }
        Debug::LogWarning("KFileDownloader : File exists overwriting...");
    }
    std::string error;
    if (!Files::CreateDirectories(Path::GetDirectoryName(self->target_), &error))
        Debug::LogWarning("KFileDownloader : Directory could not be made : " + error);
    self->webRequest = platform::HttpRequest::Get(url);
    self->webRequest->SetDownloadTarget(self->target_);
    self->webRequest->Send();
    co_await platform::WaitForOperation(self->webRequest);
    const auto& r = *self->webRequest;
    if (r.transportFailed() || r.httpError()) {
        Debug::LogWarning("KFileDownloader: " + r.error() + "\t" + url + "\t" + Debug::Excerpt(r.text()));
        self->Finish(Kest::DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    if (self->oldFileInfo) {
        const std::string& old = self->oldFileInfo->fullURL;
        // Only a copy inside the data folder, and never the file just written.
        if (old != self->target_ && Inside(old, platform::Application::persistentDataPath())) Files::Delete(old);
    }
    self->Finish(Kest::DownloadStatus::REMOTE_SUCCESS);
}

// The flag is set before the action runs, so a second call, even from within the action, does
// nothing. The task also leaves the active list first, so an action that asks for the overall
// progress no longer finds it counted.
void KDownloadTask::Finish(Kest::DownloadStatus status) {
    if (finished_) return;
    finished_ = true;
    KFileDownloaderManager::RemoveActiveDownload(this);
    if (downloadFinishedAction) {
        // Calls a copy, so the action may replace downloadFinishedAction while it runs without
        // destroying itself.
        KDownloadFinished action = downloadFinishedAction;
        action(status);
    }
}

std::shared_ptr<KDownloadTask> KFileDownloader::DownloadFile(platform::Component* _mono, const std::string& _fileURL,
                                                             const std::string& _saveLocation, bool _shouldOverwrite,
                                                             KDownloadFinished _downloadFinishedAction) {
    return KDownloadTask::Start(_mono, _fileURL, _saveLocation, _shouldOverwrite, std::nullopt,
                                std::move(_downloadFinishedAction));
}

// The form for updates: the address and folder come from the new file's info, and the old file's
// info goes along so that its copy can be deleted after success.
std::shared_ptr<KDownloadTask> KFileDownloader::DownloadFile(platform::Component* _mono, const KFileInfo& _newFileInfo,
                                                             const KFileInfo& _oldFileInfo, bool _shouldOverwrite,
                                                             KDownloadFinished _downloadFinishedAction) {
    return KDownloadTask::Start(_mono, _newFileInfo.fullURL, _newFileInfo.downloadToLocation, _shouldOverwrite,
                                _oldFileInfo, std::move(_downloadFinishedAction));
}

// ---------------------------------------------------------------- updater

bool KFileUpdater::CreateDirectoryForFile(const KFileInfo& _fileInfo) {
    return Files::CreateDirectories(Path::Combine(platform::Application::persistentDataPath(), _fileInfo.folderPathFull));
}

// Decides from the names alone, without opening the files. The first local file with the same base
// name settles the matter: an equal stamp returns null, a different one starts the download. If
// none matches, the file is fetched as new.
std::shared_ptr<KDownloadTask> KFileUpdater::UpdateFile(platform::Component* _mono, const std::string& _fileURL,
                                                        const std::string& _dividerString, const std::string& _domain,
                                                        KDownloadFinished _downloadFinishedAction) {
    // Kept for CheckForLocalFile, which takes only an address; it works with the values of the
    // latest call here.
    domain = _domain;
    dividerString = _dividerString;
    KFileInfo fresh = KFileNameParser::ParseFile(_fileURL, _domain, _dividerString);
    Say(fresh.ToString());
    std::string why;
    // Must come before the folder is looked up or created, since the folder names are taken from
    // the address.
    if (!KFileNameParser::IsSafe(fresh, &why)) {
        Debug::LogError("KFileUpdater : refused " + _fileURL + ": " + why);
        if (_downloadFinishedAction) _downloadFinishedAction(Kest::DownloadStatus::REMOTE_FAIL);
        return nullptr;
    }
    const std::string folder = Path::Combine(platform::Application::persistentDataPath(), fresh.folderPathFull);
    if (Files::DirectoryExists(folder)) {
        Say("KFileUpdater : Directory for file " + fresh.fileName + " does exist ! Checking found directory...");
        for (const std::string& path : Files::ListFiles(folder)) {
            Say("Comparing file : " + path);
            KFileInfo old = KFileNameParser::ParseFile(path, _domain, _dividerString);
            // Stamp and extension are not part of this comparison.
            // "Intro_KDIV_25_12_21-14_30_00.mp4.part" also comes out as "Intro", with the stamp
            // taken as "25_12_21-14_30_00.mp4", which is why the extension is tested next.
            if (old.fileName != fresh.fileName) continue;
            // A download still streaming beside it is not a copy.
            if (old.extension == ".part") continue;
            Say("File name matches !");
            // Only equality counts, not which stamp is later: a local copy of 25_12_21 is replaced
            // by a remote file of 24_12_21 as well. In the equal case the finished action is not
            // called; the null result tells the caller.
            if (old.timeStamp == fresh.timeStamp) {
                Say("Time date stamps do match, do not update");
                return nullptr;
            }
            Say("Time date stamps do not match");
            Say("Starting update download");
            return KFileDownloader::DownloadFile(_mono, fresh, old, true, std::move(_downloadFinishedAction));
        }
    } else {
        Say("KFileUpdater : Directory for file " + fresh.fileName + " does not exist, creating...");
        CreateDirectoryForFile(fresh);
    }
    Say("File does not already exist, starting download");
    return KFileDownloader::DownloadFile(_mono, fresh.fullURL, fresh.downloadToLocation, true,
                                         std::move(_downloadFinishedAction));
}

// Creates the folder for the address if it is missing and lists its files to the debug log. It
// downloads nothing and returns no result, and needs the domain and divider to be set beforehand.
void KFileUpdater::CheckForLocalFile(const std::string& _fileURL) {
    KFileInfo f = KFileNameParser::ParseFile(_fileURL, domain, dividerString);
    std::string why;
    if (!KFileNameParser::IsSafe(f, &why)) {
        Debug::LogError("KFileUpdater : refused " + _fileURL + ": " + why);
        return;
    }
    const std::string folder = Path::Combine(platform::Application::persistentDataPath(), f.folderPathFull);
    Say("Folder to check = " + folder);
    if (!Files::DirectoryExists(folder)) {
        Say("KFileUpdater : Directory for file " + f.fileName + " does not exist, creating...");
        CreateDirectoryForFile(f);
    } else {
        Say("KFileUpdater : Directory for file " + f.fileName + " does exist !");
    }
    for (const std::string& path : Files::ListFiles(folder)) Say("Checking file" + path);
}

// ---------------------------------------------------------------- manager

std::vector<std::shared_ptr<KDownloadTask>>& KFileDownloaderManager::activeDownloads() {
    // Built on first use and shared by all callers. It is returned by reference, so changes made
    // through it are seen everywhere.
    static std::vector<std::shared_ptr<KDownloadTask>> list;
    return list;
}

std::shared_ptr<KDownloadTask> KFileDownloaderManager::UpdateFile(platform::Component* _mono, const std::string& _fileURL,
                                                                  const std::string& _dividerString,
                                                                  const std::string& _domain,
                                                                  KDownloadFinished _downloadFinishedAction) {
    // Only tasks started through this method enter the list; a download started directly through
    // KFileUpdater or KFileDownloader is not in the overall progress.
    auto task = KFileUpdater::UpdateFile(_mono, _fileURL, _dividerString, _domain, std::move(_downloadFinishedAction));
    // A task that already finished (refused, or skipped at once) is not running.
    if (task && task->downloadTask.IsRunning()) activeDownloads().push_back(task);
    return task;
}

// Finished tasks have left the list, so the value can fall: with tasks at 0.9 and 0.3 it is 0.6,
// and once the first is done it is 0.3. The empty case returns early to avoid dividing by zero.
float KFileDownloaderManager::downloadsProgress() {
    auto& list = activeDownloads();
    if (list.empty()) return 0.0f;
    float sum = 0;
    for (auto& t : list) sum += t->progress();
    return sum / static_cast<float>(list.size());
}

// Compares addresses without using the task, and does nothing if it is not listed, so Finish and
// the guard in Run can both call it for the same task. Erasing drops the list's share of
// ownership.
void KFileDownloaderManager::RemoveActiveDownload(const KDownloadTask* _downloadTask) {
    auto& list = activeDownloads();
    std::erase_if(list, [&](const std::shared_ptr<KDownloadTask>& t) { return t.get() == _downloadTask; });
}

void KFileDownloaderManager::NetworkTest(platform::Component* _mono,
                                         std::function<void(Kest::DownloadStatus)> _networkTestCompleteAction) {
    if (!_mono) return;
    _mono->StartCoroutine(NetworkTestTask(std::move(_networkTestCompleteAction)));
}

// Uses the same address, attempt count and pass rule as the check in CMSDownloader, but does not
// wait for shouldRun. The result is TEST_SUCCESS on the first good answer, or TEST_FAIL when the
// attempts run out, at once if the count is zero.
platform::FrameTask KFileDownloaderManager::NetworkTestTask(std::function<void(Kest::DownloadStatus)> done) {
    for (int attempts = KToolkit::Networking::CMSDownloader::globalDownloadAttempts; attempts > 0; --attempts) {
        auto request = platform::HttpRequest::Get(KToolkit::Networking::CMSDownloader::connectionTestFile());
        request->Send();
        co_await platform::WaitForOperation(request);
        // The text is parsed whatever the request's outcome; a failed request counts as a failed
        // attempt when its text gives no message.
        auto answer = platform::Json::FromJson<Kest::NetworkResponse>(request->text());
        if (answer && !answer->message.empty()) {
            if (done) done(Kest::DownloadStatus::TEST_SUCCESS);
            co_return;
        }
        co_await platform::NextFrame{};
    }
    if (done) done(Kest::DownloadStatus::TEST_FAIL);
}
