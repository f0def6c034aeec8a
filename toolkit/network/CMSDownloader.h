#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Json.h"
#include "toolkit/network/DownloadStatus.h"

namespace KToolkit::Networking {

// Fetches one JSON data text from the content server once a network check has
// passed, retrying both stages; a fetch that the handler accepts ends with a save
// of the progress file.
class CMSDownloader {
public:
    // Takes the wrapped text ({ "data": body }); a handler that throws or returns
    // false has not taken it.
    using Handler = std::function<bool(const std::string&)>;
    using ReturnAction = std::function<void(Kest::DownloadStatus)>;

    static inline int globalDownloadAttempts = 5;
    // While false, a network check waits a frame at a time before each attempt.
    static inline bool shouldRun = true;
    static inline bool showDebug = false;
    // The network check's address; the deployment setting unless set.
    static std::string connectionTestFile();
    static void SetConnectionTestFile(std::string url);

    // Starts on `_this` and returns at once. `_returnAction` hears REMOTE_SUCCESS
    // or REMOTE_FAIL once (also when the network check never passes).
    template <class T>
    static void ReadCloudFile(const std::string& _filename, Handler _downloadComplete, platform::Component* _this,
                              ReturnAction _returnAction = nullptr) {
        Start(_filename, std::move(_downloadComplete), _this, std::move(_returnAction),
              [](const std::string& wrapped, std::string* error) {
                  return platform::Json::FromJson<T>(wrapped, error).has_value();
              });
    }

    // "{ \"data\": " + body + "}"
    static std::string Wrap(const std::string& body) { return "{ \"data\": " + body + "}"; }

private:
    using Reader = std::function<bool(const std::string&, std::string*)>;
    static void Start(const std::string& url, Handler handler, platform::Component* host, ReturnAction done,
                      Reader reads);
    static platform::FrameTask NetworkResponseTester(std::string url, Handler handler, platform::Ref<platform::Component> host,
                                                     ReturnAction done, Reader reads);
    static platform::FrameTask HandleDownload(std::string url, Handler handler, ReturnAction done, Reader reads);
};

}  // namespace KToolkit::Networking
