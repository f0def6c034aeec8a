#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/FrameTask.h"

namespace platform {

namespace http {
struct Transfer;
}

// How every request behaves, from the deployment settings ("settings.json").
struct HttpSettings {
    float networkConnectTimeout = 10;     // seconds to reach the server
    float networkTimeout = 30;            // seconds for a whole request answered in memory
    float networkDownloadTimeout = 600;   // seconds for a whole file download
    int32_t networkMaxRedirects = 5;
    std::string networkCAFile;            // extra trusted CA (PEM) for a private server; "" = system store
    int64_t networkMaxBodyBytes = 8 << 20;  // largest answer kept in memory

    template <class F> void Fields(F& f) {
        f("networkConnectTimeout", networkConnectTimeout);
        f("networkTimeout", networkTimeout);
        f("networkDownloadTimeout", networkDownloadTimeout);
        f("networkMaxRedirects", networkMaxRedirects);
        f("networkCAFile", networkCAFile);
        f("networkMaxBodyBytes", networkMaxBodyBytes);
    }
};

// The fields of a POST: text fields only are sent url-encoded, a form with a
// file part as multipart.
class HttpForm {
public:
    struct Part {
        std::string name;
        std::string value;  // the text, or the file's bytes
        std::string fileName;     // "" for a text field
        std::string contentType;  // "" for a text field
    };
    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string contentType);
    const std::vector<Part>& parts() const { return parts_; }
    bool multipart() const;
    // "a=1&b=x%20y" (UTF-8, percent-encoded).
    std::string UrlEncoded() const;

private:
    std::vector<Part> parts_;
};

// One HTTP request on the shared transfer engine. Build it, Send() it, then await
// it in a frame task (WaitForOperation) or ask isDone() once a frame: the engine
// moves every transfer a step forward the first time a frame asks, so no request
// ever blocks a frame and completions are seen on the main thread. Releasing the
// last reference aborts a transfer still running.
class HttpRequest : public AsyncOperation {
public:
    enum class Result { NotSent, InProgress, Success, ConnectionError, ProtocolError };

    static std::shared_ptr<HttpRequest> Get(std::string url);
    static std::shared_ptr<HttpRequest> Post(std::string url, HttpForm form);
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Before Send. The answer is streamed into "<path>.part", which replaces the
    // file at `path` only after a complete 2xx answer; otherwise it is removed.
    void SetDownloadTarget(std::string path);
    // Before Send: the transfer stops as soon as the answer passes `bytes` (a
    // download's file included), instead of being read to its end.
    void SetMaxBytes(int64_t bytes);
    // How the error of an answer past its cap begins.
    static constexpr const char* kTooLarge = "the answer is larger than the limit of ";
    void SetRequestHeader(std::string name, std::string value);
    void Send();
    void Abort();

    bool isDone() const override;
    // Share of the answer received (0 to 1); 0 while the size is unknown.
    float progress() const override;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    const std::string& downloadTarget() const { return target_; }
    Result result() const { return result_; }
    // No usable answer: no connection, a time-out, too many redirects, a refused
    // certificate, an answer over the cap, a target that could not be written.
    bool transportFailed() const { return result_ == Result::ConnectionError; }
    // An answer with a status of 400 or above.
    bool httpError() const { return result_ == Result::ProtocolError; }
    // The status of the last answer; 0 when none came.
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    // The answer's body (downloads keep theirs in the file).
    const std::string& text() const { return body_; }
    int64_t bytesReceived() const { return received_; }

    struct Impl;

private:
    HttpRequest(std::string method, std::string url);
    void Complete(Result result, std::string error);
    friend struct Impl;
    friend struct http::Transfer;
    friend class Http;

    std::string method_;
    std::string url_;
    HttpForm form_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string target_;
    int64_t maxBytes_ = 0;  // 0: the settings' cap for bodies, none for downloads
    Result result_ = Result::NotSent;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
    int64_t received_ = 0;
    int64_t expected_ = 0;
    std::unique_ptr<http::Transfer> impl_;  // the engine's Impl
};

// The shared transfer engine.
class Http {
public:
    // The settings in force: read from the content's "settings.json" on first use.
    static const HttpSettings& settings();
    static void SetSettings(const HttpSettings& s);
    static void ReloadSettings();
    // Moves every transfer forward without waiting; at most once a frame while a
    // runtime runs (every call without one). Requests call it themselves.
    static void Poll();
    // Transfers under way.
    static int activeTransfers();
    // Removes the "<file>.part" files below `folder` that no download of this run
    // is writing (a killed run leaves its own behind); the count removed.
    static int RemovePartialDownloads(const std::string& folder);
    // RFC 3986 unreserved characters kept, every other byte as %XX.
    static std::string PercentEncode(std::string_view text);
};

}  // namespace platform
