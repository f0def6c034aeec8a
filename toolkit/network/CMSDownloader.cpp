#include "toolkit/network/CMSDownloader.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/services/net/Http.h"
#include "toolkit/core/KProgressSave.h"
#include "toolkit/network/KNetworkSettings.h"
#include "toolkit/network/KNetworkStatus.h"

namespace KToolkit::Networking {

using platform::Debug;
using platform::HttpRequest;

namespace {
std::optional<std::string> g_testFile;

void Say(const std::string& text) {
    if (CMSDownloader::showDebug) Debug::Log(text);
}
void Warn(const std::string& text) {
    if (CMSDownloader::showDebug) Debug::LogWarning(text);
}
}  // namespace

std::string CMSDownloader::connectionTestFile() {
    // The settings are loaded on first use and the address is kept from then on, so a later change
    // in the settings is not seen; SetConnectionTestFile replaces the kept value.
    if (!g_testFile) g_testFile = Kest::KNetworkSettings::Load().networkCheckURL;
    return *g_testFile;
}

void CMSDownloader::SetConnectionTestFile(std::string url) { g_testFile = std::move(url); }

void CMSDownloader::Start(const std::string& url, Handler handler, platform::Component* host, ReturnAction done,
                          Reader reads) {
    // Without a host no coroutine can run, so the failure is reported here, before Start returns.
    if (!host) {
        Debug::LogError("CMSDownloader: no host to run the fetch of " + url);
        if (done) done(Kest::DownloadStatus::REMOTE_FAIL);
        return;
    }
    host->StartCoroutine(NetworkResponseTester(url, std::move(handler), host, std::move(done), std::move(reads)));
}

platform::FrameTask CMSDownloader::NetworkResponseTester(std::string url, Handler handler,
                                                         platform::Ref<platform::Component> host, ReturnAction done,
                                                         Reader reads) {
    int attempts = globalDownloadAttempts;
    bool passed = false;
    while (attempts > 0 && !passed) {
        Say("Download Attempts left = " + std::to_string(attempts));
        while (!shouldRun) co_await platform::NextFrame{};
        auto request = HttpRequest::Get(connectionTestFile());
        request->Send();
        co_await platform::WaitForOperation(request);
        if (!request->text().empty()) {
            // Text alone does not pass the check: it must read as a NetworkResponse with a
            // non-empty message, so a page of other text in reply uses up an attempt.
            auto answer = platform::Json::FromJson<Kest::NetworkResponse>(request->text());
            passed = answer && !answer->message.empty();
        }
        if (!passed) {
            --attempts;
            co_await platform::NextFrame{};
        }
    }
    if (!passed) {
        Warn("Network Response failed, attempting local copy");
        // The caller loads its local copy on hearing this.
        if (done) done(Kest::DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    Say("Correct network response received");
    // The host is looked up again because it may have gone during the waits above. The second
    // stage starts with a fresh count of attempts.
    if (platform::Component* h = host.get())
        h->StartCoroutine(HandleDownload(std::move(url), std::move(handler), std::move(done), std::move(reads)));
}

platform::FrameTask CMSDownloader::HandleDownload(std::string url, Handler handler, ReturnAction done, Reader reads) {
    int attempts = globalDownloadAttempts;
    // fetched means the text could be read as the wanted type and ends the loop; taken means the
    // handler accepted it.
    bool fetched = false, taken = false;
    while (attempts > 0 && !fetched) {
        Say("Download Attempts left = " + std::to_string(attempts));
        auto request = HttpRequest::Get(url);
        request->Send();
        co_await platform::WaitForOperation(request);
        if (request->httpError()) {
            Warn("HTTP Error");
        } else if (request->transportFailed()) {
            Warn("Network Error");
        } else if (!request->text().empty()) {
            // A body of [1,2] becomes { "data": [1,2]}, so a bare array can be read as a field of
            // an object.
            const std::string wrapped = Wrap(request->text());
            std::string error;
            if (reads(wrapped, &error)) {
                // Set before the handler runs, so a refusal or an exception also ends the loop:
                // the handler is called at most once and the request is not repeated for it. A
                // null handler counts as a refusal.
                fetched = true;
                try {
                    taken = handler && handler(wrapped);
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("CMSDownloader: the handler failed on ") + url + ": " + e.what());
                } catch (...) {
                    Debug::LogError("CMSDownloader: the handler failed on " + url);
                }
            } else {
                Warn("CMSDownloader: " + error);
            }
        }
        if (!fetched) {
            --attempts;
            co_await platform::NextFrame{};
        }
    }
    if (!fetched) {
        Warn("Network timeout for data download");
        if (done) done(Kest::DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    if (!taken) {
        // What the handler refused is not saved as if it had been taken.
        Debug::LogError("CMSDownloader: the data of " + url + " was not taken; nothing saved");
        if (done) done(Kest::DownloadStatus::REMOTE_FAIL);
        co_return;
    }
    Say("Data downloaded correctly");
    KProgressSave::Run();
    if (done) done(Kest::DownloadStatus::REMOTE_SUCCESS);
}

}  // namespace KToolkit::Networking
