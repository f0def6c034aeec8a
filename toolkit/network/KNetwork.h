#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/services/net/Http.h"
#include "toolkit/network/DownloadStatus.h"
#include "toolkit/network/KNetworkStatus.h"

namespace Kest {

// The toolkit's small HTTP layer. Every operation runs as a frame task on the
// host component `mono` and reports once to its callback, on a later frame, on
// the main thread. When the host is deactivated or destroyed its tasks end, the
// request is aborted and no callback comes.
//
// A POST of the caller's own (a form, extra headers such as an idempotency key):
//
//     platform::HttpForm form;
//     form.AddField("payload", json);
//     auto www = platform::HttpRequest::Post(url, std::move(form));
//     www->SetRequestHeader("Idempotency-Key", id);
//     host->StartCoroutine(KNetwork::PostSingle(www, onStatus, nullptr));
class KNetwork {
public:
    using Response = std::function<void(const std::string&, DownloadStatus)>;
    using Progress = std::function<void(float)>;
    using TextResult = std::function<void(const std::string&)>;
    using Request = std::shared_ptr<platform::HttpRequest>;

    explicit KNetwork(platform::Component* host) : mono(host) {}

    platform::Ref<platform::Component> mono;

    // GETs `_endpoint` until an answer reads as a KNetworkStatus whose status is
    // 200 or 202, at most `_attempts` times; reports once: (body, TEST_SUCCESS),
    // or after the last attempt (last body or error text, TEST_FAIL).
    void TestNetwork(const std::string& _endpoint, Response _response, int _attempts);
    // (body, REMOTE_SUCCESS), or (error text, REMOTE_FAIL) for a transport
    // failure or an answer of 400 or above.
    void Get(const std::string& _endpoint, Response _response);
    // The body, a bare JSON value, wrapped as {"data": body} and read as T (a
    // record whose field `data` takes it): (wrapped text, REMOTE_SUCCESS), else
    // ("", REMOTE_FAIL) with the reason in the log.
    template <class T> void GetJSON(const std::string& _endpoint, Response _response) {
        GetJSONChecked(_endpoint, std::move(_response), [](const std::string& wrapped, std::string* error) {
            return platform::Json::FromJson<T>(wrapped, error).has_value();
        });
    }
    // Downloads into SaveLocation() + folder + "/" + file of `_savePath`
    // ("folder/file"; further pieces are dropped): percent progress each frame,
    // then (saved path, REMOTE_SUCCESS) or (error text, REMOTE_FAIL). A path that
    // is not plain relative pieces is refused unsent; a file already being
    // downloaded is refused too. With `maxBytes`, the download stops as soon as
    // it passes that size (the error text then starts with HttpRequest::kTooLarge).
    void GetDataFile(const std::string& _endpoint, const std::string& _savePath, Response _status,
                     Progress _progess, int64_t maxBytes = 0);
    // POSTs the file (relative to the data folder, or a full path) as a multipart
    // form to `localEndpoint` + "upload"; `result` gets "Upload Complete: " + path
    // or "Failed to upload: " + the code's name. A missing file is logged only.
    void UploadData(const std::string& localEndpoint, const std::string& filepath, TextResult result,
                    const std::string& uploadType, bool removeOnSuccess);
    // The same with `filepath` used as it stands.
    void UploadDataFileOnly(const std::string& localEndpoint, const std::string& filepath, TextResult result,
                            const std::string& uploadType, bool removeOnSuccess);

    // Sends a request the caller built; `debug` once (error text or the HTTP
    // status), then `status` once: (body, REMOTE_SUCCESS) or ("", REMOTE_FAIL).
    // Start it on a component: host->StartCoroutine(KNetwork::PostSingle(...)).
    static platform::FrameTask PostSingle(Request www, Response status, TextResult debug);

    // The download folder: the data folder + "/cloud_assets/".
    static std::string SaveLocation();
    // The folder and file name a server path names inside the download folder,
    // or none with the reason.
    struct LocalFile {
        std::string folder;
        std::string file;
    };
    static std::optional<LocalFile> SplitServerPath(const std::string& path, std::string* error);
    // The address of a server path under an API base: each piece
    // percent-encoded, slashes kept, so a name cannot change what is asked for.
    static std::string UrlOf(const std::string& base, const std::string& filepath);
    // {"data": body}
    static std::string WrapJSON(const std::string& body) { return "{\"data\": " + body + "}"; }

private:
    using Reader = std::function<bool(const std::string&, std::string*)>;
    void GetJSONChecked(const std::string& endpoint, Response response, Reader reads);
    void StartUpload(const std::string& localEndpoint, const std::string& path, const std::string& shown,
                     TextResult result, const std::string& uploadType, bool removeOnSuccess);
    void Start(platform::FrameTask task);
    static void SweepPartialDownloads();

    static platform::FrameTask NetworkTestRequest(std::string _endpoint, Response _response, int _attempts);
    static platform::FrameTask GetRequest(std::string _endpoint, Response response);
    static platform::FrameTask GetFileRequest(std::string _endpoint, std::string _filepath, Response response,
                                              Progress progress, int64_t maxBytes);
    static platform::FrameTask Upload(Request www, std::function<void(DownloadStatus)> status, TextResult debug);
};

}  // namespace Kest
