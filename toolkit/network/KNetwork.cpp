/*
 * Runs HTTP requests as coroutines on a host component and turns each outcome into a text and a
 * DownloadStatus for the caller's callback. The member entry points build a coroutine and pass it
 * to Start, which needs the host in `mono` to be alive; PostSingle is static, so its caller starts
 * it instead. Each coroutine keeps its request until the answer is in, classifies it, then calls
 * back. A download first passes its server-given path through SplitServerPath, and only then
 * touches the disk or the network. Uploads read the whole file into memory before the request is
 * built.
 */
#include "toolkit/network/KNetwork.h"

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

#include <set>

namespace Kest {

using platform::Debug;
using platform::FrameTask;
using platform::HttpRequest;
using platform::NextFrame;
using platform::WaitForOperation;

// The switch has no default, so a compiler that checks enum switches can point out a new
// enumerator left unhandled; the return after it covers such values at run time. StartUpload puts
// these names into the text its caller receives.
const char* ToString(DownloadStatus status) {
    switch (status) {
        case DownloadStatus::LOCAL_SUCCESS: return "LOCAL_SUCCESS";
        case DownloadStatus::LOCAL_EXISTS: return "LOCAL_EXISTS";
        case DownloadStatus::LOCAL_FAIL: return "LOCAL_FAIL";
        case DownloadStatus::REMOTE_SUCCESS: return "REMOTE_SUCCESS";
        case DownloadStatus::REMOTE_FAIL: return "REMOTE_FAIL";
        case DownloadStatus::TEST_FAIL: return "TEST_FAIL";
        case DownloadStatus::TEST_SUCCESS: return "TEST_SUCCESS";
    }
    return "UNKNOWN";
}

namespace {

// Callbacks are optional: invoking an empty std::function throws, so the check lets callers pass
// none.
void Call(const KNetwork::Response& f, const std::string& text, DownloadStatus s) {
    if (f) f(text, s);
}

bool Failed(const HttpRequest& r) { return r.transportFailed() || r.httpError(); }

}  // namespace

// With no host the task is not handed on and this method calls no callback; the warning is the
// only sign it gives.
void KNetwork::Start(FrameTask task) {
    platform::Component* host = mono.get();
    if (!host) {
        Debug::LogWarning("KNetwork: the host component is gone; the request is not sent");
        return;
    }
    host->StartCoroutine(std::move(task));
}

// The trailing slash matters, since GetFileRequest appends the folder name directly to this
// string.
std::string KNetwork::SaveLocation() {
    return platform::Path::Combine(platform::Application::persistentDataPath(), "cloud_assets") + "/";
}

// Cuts the path at every slash, checks each piece, then keeps the first two. "media/a.mp4/x"
// becomes the pieces "media", "a.mp4" and "x" and yields folder "media" and file "a.mp4". `error`
// may be null and is written only on refusal.
std::optional<KNetwork::LocalFile> KNetwork::SplitServerPath(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<LocalFile> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (path.empty()) return fail("the path is empty");
    if (path.front() == '/') return fail("the path is absolute");
    std::vector<std::string> pieces;
    size_t start = 0;
    // The last piece has no slash after it, so it is pushed before the loop ends. For
    // "media/a.mp4" the first slash is at 5, giving "media"; the search resumes at 6, finds none,
    // and the rest is "a.mp4".
    while (true) {
        size_t slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Every piece is checked, including those beyond the second that are dropped later, so one bad
    // piece anywhere refuses the whole path.
    for (const auto& p : pieces) {
        // A colon is a drive prefix elsewhere; the rest keeps every piece one name.
        if (!platform::Path::IsPlainFileName(p) || p.find(':') != std::string::npos)
            return fail("'" + p + "' is not a plain folder or file name");
    }
    if (pieces.size() < 2) return fail("the path names no folder and file");
    // Names ending in ".part" are the downloads still being written.
    if (platform::Path::GetExtension(pieces[1]) == ".part") return fail("'" + pieces[1] + "' ends in .part");
    return LocalFile{pieces[0], pieces[1]};
}

// Encodes piece by piece because encoding the whole path would also escape its slashes. Base
// "api/" with "my dir/a?b" gives "api/my%20dir/a%3Fb". No slash is put between base and path, so
// the base has to bring its own.
std::string KNetwork::UrlOf(const std::string& base, const std::string& filepath) {
    std::string url = base;
    size_t start = 0;
    while (true) {
        size_t slash = filepath.find('/', start);
        url += platform::Http::PercentEncode(
            std::string_view(filepath).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        url += '/';
        start = slash + 1;
    }
    return url;
}

// ---------------------------------------------------------------- network test

void KNetwork::TestNetwork(const std::string& _endpoint, Response _response, int _attempts) {
    Start(NetworkTestRequest(_endpoint, std::move(_response), _attempts));
}

// The parameters are taken by value so that they live in the coroutine frame; references to the
// caller's strings could dangle after the first co_await. The other coroutines here do the same.
FrameTask KNetwork::NetworkTestRequest(std::string _endpoint, Response _response, int _attempts) {
    // Reported once: a caller that hears a failure must not hear a success after it.
    std::string last;
    // With `_attempts` at 3, at most three requests go out. Zero or less skips the loop and
    // reports TEST_FAIL with an empty text.
    while (_attempts > 0) {
        auto request = HttpRequest::Get(_endpoint);
        request->Send();
        co_await WaitForOperation(request);
        --_attempts;
        // Only a transport failure is tested here, not an HTTP error: the verdict comes from the
        // status inside the JSON body, whatever the response code was.
        if (request->transportFailed()) {
            last = request->error();
        } else {
            const std::string& body = request->text();
            auto answer = platform::Json::FromJson<KNetworkStatus>(body);
            if (answer && (answer->status == 200 || answer->status == 202)) {
                Call(_response, body, DownloadStatus::TEST_SUCCESS);
                co_return;
            }
            // Copied before the request is released below, so the text is still there for the
            // final report.
            last = body;
        }
        request.reset();
        co_await NextFrame();
    }
    Call(_response, last, DownloadStatus::TEST_FAIL);
}

// ---------------------------------------------------------------- GET

void KNetwork::Get(const std::string& _endpoint, Response _response) {
    Start(GetRequest(_endpoint, std::move(_response)));
}

FrameTask KNetwork::GetRequest(std::string _endpoint, Response response) {
    auto request = HttpRequest::Get(_endpoint);
    request->Send();
    co_await WaitForOperation(request);
    if (Failed(*request)) Call(response, request->error(), DownloadStatus::REMOTE_FAIL);
    else Call(response, request->text(), DownloadStatus::REMOTE_SUCCESS);
    request.reset();
    co_await NextFrame();
}

// Builds on Get by putting its own callback in front of the caller's. `reads` only tests whether
// the wrapped text parses; the caller gets the text, not the parsed value. A body of [1,2] arrives
// as {"data": [1,2]}.
void KNetwork::GetJSONChecked(const std::string& endpoint, Response response, Reader reads) {
    Get(endpoint, [response = std::move(response), reads = std::move(reads)](const std::string& text,
                                                                             DownloadStatus status) {
        if (status != DownloadStatus::REMOTE_SUCCESS) {
            Debug::Log("DN: " + text);
            Call(response, "", DownloadStatus::REMOTE_FAIL);
            return;
        }
        std::string wrapped = WrapJSON(text);
        std::string error;
        if (!reads(wrapped, &error)) {
            Debug::Log("DN: " + error);
            Call(response, "", DownloadStatus::REMOTE_FAIL);
            return;
        }
        Call(response, wrapped, DownloadStatus::REMOTE_SUCCESS);
    });
}

// ---------------------------------------------------------------- file download

void KNetwork::SweepPartialDownloads() {
    // A killed run leaves its partial files; the first download of this run into
    // a download folder clears them.
    static std::set<std::string> swept;
    std::string root = SaveLocation();
    // The insert both tests and records: `second` is false when this folder was already swept, so
    // later downloads leave partial files of running ones alone.
    if (!swept.insert(root).second) return;
    int removed = platform::Http::RemovePartialDownloads(root);
    if (removed > 0) Debug::Log("DN: removed " + std::to_string(removed) + " unfinished download(s)");
}

void KNetwork::GetDataFile(const std::string& _endpoint, const std::string& _savePath, Response _status,
                           Progress _progess, int64_t maxBytes) {
    Start(GetFileRequest(_endpoint, _savePath, std::move(_status), std::move(_progess), maxBytes));
}

FrameTask KNetwork::GetFileRequest(std::string _endpoint, std::string _filepath, Response response,
                                   Progress progress, int64_t maxBytes) {
    std::string why;
    auto local = SplitServerPath(_filepath, &why);
    if (!local) {
        // A server-given path must never reach outside the download folder.
        std::string text = "refused the server path '" + _filepath + "': " + why;
        Debug::LogError("DN: " + text);
        // Like every answer, on a later frame.
        co_await NextFrame();
        Call(response, text, DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    Debug::Log("Folder: " + local->folder);
    // Has to come before Send, or the sweep could remove the partial file this very request is
    // writing.
    SweepPartialDownloads();
    std::string folder = SaveLocation() + local->folder;
    if (!platform::Files::CreateDirectories(folder, &why)) {
        std::string text = "could not make " + folder + ": " + why;
        Debug::LogError(text + " " + _endpoint);
        Call(response, text, DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    std::string target = platform::Path::Combine(folder, local->file);

    auto request = HttpRequest::Get(_endpoint);
    request->SetDownloadTarget(target);
    request->SetMaxBytes(maxBytes);
    request->Send();
    // Polls each frame rather than awaiting the operation, so progress can be passed on: 0.25 is
    // reported as 25. The loop ends as soon as the request is done, so a caller should not wait
    // for a 100 to learn of completion.
    while (!request->isDone()) {
        if (progress) progress(request->progress() * 100.0f);
        co_await NextFrame();
    }
    if (Failed(*request)) {
        Debug::LogError(request->error() + " " + _endpoint);
        Call(response, request->error(), DownloadStatus::REMOTE_FAIL);
    } else {
        Debug::Log("Download Success");
        // The text is the path of the saved file, not the body as in GetRequest.
        Call(response, target, DownloadStatus::REMOTE_SUCCESS);
    }
}

// ---------------------------------------------------------------- posts

namespace {

// Logs and tells `debug` how the request ended; true for an answer below 400.
bool Reported(const HttpRequest& www, const KNetwork::TextResult& debug) {
    // `debug` is called in here, so in both callers it runs before the status callback.
    if (Failed(www)) {
        if (debug) debug(www.error());
        Debug::LogError("Error can't upload: " + www.url() + " " + www.error() + " " + Debug::Excerpt(www.text()));
        return false;
    }
    Debug::Log("Status: " + std::to_string(www.responseCode()) + " " + Debug::Excerpt(www.text()));
    if (debug) debug(std::to_string(www.responseCode()));
    return true;
}

}  // namespace

// A null request ends the task with neither callback called.
FrameTask KNetwork::PostSingle(Request www, Response status, TextResult debug) {
    if (!www) co_return;
    www->Send();
    co_await WaitForOperation(www);
    if (Reported(*www, debug)) Call(status, www->text(), DownloadStatus::REMOTE_SUCCESS);
    else Call(status, "", DownloadStatus::REMOTE_FAIL);
}

// Like PostSingle, but passes on the status alone and drops the answer's body.
FrameTask KNetwork::Upload(Request www, std::function<void(DownloadStatus)> status, TextResult debug) {
    www->Send();
    co_await WaitForOperation(www);
    bool ok = Reported(*www, debug);
    if (status) status(ok ? DownloadStatus::REMOTE_SUCCESS : DownloadStatus::REMOTE_FAIL);
}

void KNetwork::UploadData(const std::string& localEndpoint, const std::string& filepath, TextResult result,
                          const std::string& uploadType, bool removeOnSuccess) {
    std::string path = platform::Path::Combine(platform::Application::persistentDataPath(), filepath);
    StartUpload(localEndpoint, path, filepath, std::move(result), uploadType, removeOnSuccess);
}

void KNetwork::UploadDataFileOnly(const std::string& localEndpoint, const std::string& filepath, TextResult result,
                                  const std::string& uploadType, bool removeOnSuccess) {
    StartUpload(localEndpoint, filepath, filepath, std::move(result), uploadType, removeOnSuccess);
}

// `path` is the file that is read and perhaps deleted; `shown` is the name used in the success
// text. A file that is missing or unreadable ends in the log, without a call to `result`.
void KNetwork::StartUpload(const std::string& localEndpoint, const std::string& path, const std::string& shown,
                           TextResult result, const std::string& uploadType, bool removeOnSuccess) {
    if (!platform::Files::Exists(path)) {
        Debug::LogError("Uploader could not find the requested data file...");
        return;
    }
    std::string why;
    auto bytes = platform::Files::ReadAllBytes(path, &why);
    if (!bytes) {
        Debug::LogError("Uploader could not read the requested data file: " + why);
        return;
    }
    platform::HttpForm form;
    form.AddBinaryData("data_file", std::string(bytes->begin(), bytes->end()), "data_file", "multipart/form");
    // Any other upload type adds no fields, and the form carries the file alone.
    if (uploadType == "KPD") {
        form.AddField("filename", "KPD");
        form.AddField("project_id", "999");
        form.AddField("filetype", "vessa-.kpd");
    } else if (uploadType == "worldmap") {
        form.AddField("filename", "AR Worldmap");
        form.AddField("project_id", "999");
        form.AddField("filetype", "vessa-.worldmap");
    }
    // "upload" is appended as it stands, so `localEndpoint` has to end in a slash if one is
    // wanted.
    auto www = HttpRequest::Post(localEndpoint + "upload", std::move(form));
    // Captures copies, since it runs after this method has returned and its reference parameters
    // may be gone.
    auto done = [path, shown, result = std::move(result), removeOnSuccess](DownloadStatus code) {
        if (code == DownloadStatus::REMOTE_SUCCESS) {
            if (result) result("Upload Complete: " + shown);
            // Deletes only after a successful answer, and after `result` has run, so the file
            // still exists during that callback; a failed upload keeps it for another try.
            if (removeOnSuccess) platform::Files::Delete(path);
            return;
        }
        Debug::LogError(std::string("Failed to upload:") + ToString(code));
        if (result) result(std::string("Failed to upload: ") + ToString(code));
    };
    // The empty debug callback is enough here: Reported writes the outcome to the log anyway, and
    // `done` tells the caller.
    Start(Upload(www, std::move(done), [](const std::string&) {}));
}

}  // namespace Kest
