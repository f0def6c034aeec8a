// The browser's transfer engine: the page's own requests (emscripten's fetch).
// The browser follows redirects and checks certificates itself; answers arrive
// between frames on the page's thread, which is the program's main thread.
#include <emscripten/fetch.h>

#include <cstring>
#include <random>

#include "platform/core/Application.h"
#include "platform/services/net/Http.h"
#include "platform/services/net/HttpTransfer.h"

namespace platform {

struct HttpRequest::Impl : http::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    std::string body;                      // what a POST sends
    std::vector<std::string> headerText;   // name, value, ...
    std::vector<const char*> headerPointers;

    ~Impl() override { Release(); }
    void Start() override;
    void Release() override {
        if (fetch) {
            fetch->userData = nullptr;  // no answer for a request that is gone
            emscripten_fetch_close(fetch);
            fetch = nullptr;
            --http::state().active;
        }
        ReleasePart();
    }

    static Impl* Of(emscripten_fetch_t* f) { return static_cast<Impl*>(f->userData); }
    static void Finished(emscripten_fetch_t* f);
    static void Progress(emscripten_fetch_t* f) {
        Impl* m = Of(f);
        if (!m) return;
        m->owner->expected_ = static_cast<int64_t>(f->totalBytes);
        m->owner->received_ = static_cast<int64_t>(f->dataOffset + f->numBytes);
        // A file has a cap only when its caller named one.
        if (m->cap <= 0 || (static_cast<int64_t>(f->totalBytes) <= m->cap && m->owner->received_ <= m->cap)) return;
        m->overCap = true;
        m->owner->received_ = 0;
        m->owner->Complete(Result::ConnectionError, m->FailureText());
    }
};

std::unique_ptr<http::Transfer> http::NewTransfer() { return std::make_unique<HttpRequest::Impl>(); }

void HttpRequest::Impl::Start() {
    HttpRequest& r = *owner;
    const HttpSettings& s = Http::settings();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r.method_.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    float total = r.target_.empty() ? s.networkTimeout : s.networkDownloadTimeout;
    attr.timeoutMSecs = static_cast<unsigned long>(total * 1000);
    attr.onsuccess = &Impl::Finished;
    attr.onerror = &Impl::Finished;
    attr.onprogress = &Impl::Progress;
    attr.userData = this;

    for (auto& [name, value] : r.headers_) {
        headerText.push_back(name);
        headerText.push_back(value);
    }
    if (r.method_ == "POST") {
        if (r.form_.multipart()) {
            std::random_device random;
            std::string boundary = "----QuillmoorForm" + std::to_string(random()) + std::to_string(random());
            for (const auto& p : r.form_.parts()) {
                body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
                if (!p.fileName.empty()) body += "; filename=\"" + p.fileName + "\"";
                body += "\r\n";
                if (!p.contentType.empty()) body += "Content-Type: " + p.contentType + "\r\n";
                body += "\r\n" + p.value + "\r\n";
            }
            body += "--" + boundary + "--\r\n";
            headerText.push_back("Content-Type");
            headerText.push_back("multipart/form-data; boundary=" + boundary);
        } else {
            body = r.form_.UrlEncoded();
            headerText.push_back("Content-Type");
            headerText.push_back("application/x-www-form-urlencoded");
        }
        attr.requestData = body.data();
        attr.requestDataSize = body.size();
    }
    for (const auto& h : headerText) headerPointers.push_back(h.c_str());
    headerPointers.push_back(nullptr);
    attr.requestHeaders = headerPointers.data();

    fetch = emscripten_fetch(&attr, r.url_.c_str());
    if (!fetch) {
        r.Complete(Result::ConnectionError, "could not start a request");
        return;
    }
    ++http::state().active;
}

void HttpRequest::Impl::Finished(emscripten_fetch_t* f) {
    Impl* m = Of(f);
    if (!m) return;
    HttpRequest& r = *m->owner;
    long status = f->status;
    r.responseCode_ = status;
    r.received_ = 0;
    if (status == 0) {
        // The browser says only that no answer came: offline, refused, timed out or blocked.
        r.Complete(Result::ConnectionError, "no answer from " + r.url_);
    } else if (!m->Append(f->data, static_cast<size_t>(f->numBytes))) {
        r.Complete(Result::ConnectionError, m->FailureText());
    } else {
        m->Answered(status);
    }
}

// Answers arrive from the page's event loop between frames; nothing to step.
void Http::Poll() {}

}  // namespace platform
