// The desktop's transfer engine: libcurl's multi interface, stepped once a frame.
#include <curl/curl.h>

#include "platform/core/Application.h"
#include "platform/core/Runtime.h"
#include "platform/services/net/Http.h"
#include "platform/services/net/HttpTransfer.h"

namespace platform {

namespace {

// Holds just the multi handle that all desktop transfers share; the settings, busy targets and
// active count live in http::state().
struct Engine {
    CURLM* multi = nullptr;
    Engine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
};

// Never destroyed: requests may outlive every other static.
Engine& engine() {
    static Engine* e = new Engine();
    return *e;
}

}  // namespace

// The curl half of a transfer. The part file, the cap and the failure flags belong to the
// http::Transfer base, so this adds only curl's handles and the callbacks that feed the base.
struct HttpRequest::Impl : http::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    bool inMulti = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Release is called here because the base destructor can no longer reach this override.
    ~Impl() override { Release(); }
    void Start() override;

    void Release() override {
        if (easy) {
            // Only a handle that was added is removed and counted down, so a Start that failed
            // midway leaves active unchanged.
            if (inMulti) {
                curl_multi_remove_handle(engine().multi, easy);
                --http::state().active;
            }
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        inMulti = false;
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
        if (mime) curl_mime_free(mime);
        mime = nullptr;
        // Comes last, when curl has let the handle go and can no longer call Write with data for
        // the part file.
        ReleasePart();
    }

    // Append decides whether the bytes fit and were stored. A return of 0 for a piece with bytes
    // in it makes curl stop the transfer.
    static size_t Write(char* data, size_t size, size_t n, void* user) {
        size_t bytes = size * n;
        return static_cast<Impl*>(user)->Append(data, bytes) ? bytes : 0;
    }

    // Takes just the declared total; the count of received bytes is not set here.
    static int Progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
        static_cast<Impl*>(user)->owner->expected_ = total;
        return 0;
    }
};

// Gives the shared request code this engine's transfer without showing it any curl type. Poll
// relies on it when it casts impl_ back to Impl.
std::unique_ptr<http::Transfer> http::NewTransfer() { return std::make_unique<HttpRequest::Impl>(); }

// Builds the easy handle from the request's fields and adds it to the multi handle. No data moves
// yet; that happens in Poll. Both failures complete the request at once, so the caller sees them
// as an ordinary result.
void HttpRequest::Impl::Start() {
    Impl& m = *this;
    HttpRequest& r = *owner;
    const HttpSettings& s = Http::settings();
    m.easy = curl_easy_init();
    if (!m.easy) {
        r.Complete(HttpRequest::Result::ConnectionError, "could not start a request");
        return;
    }
    CURL* c = m.easy;
    curl_easy_setopt(c, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(c, CURLOPT_PRIVATE, &r);
    // The buffer is a member because curl writes to it until the handle is cleaned up.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m.errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(s.networkMaxRedirects));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.networkConnectTimeout * 1000));
    // The total time-out covers the whole transfer, so downloads get a setting of their own. Curl
    // takes milliseconds: 2.5 seconds become 2500.
    float total = r.target_.empty() ? s.networkTimeout : s.networkDownloadTimeout;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(total * 1000));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.networkCAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.networkCAFile.c_str());
    std::string agent = "QuillmoorGuide/" + Application::version();
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &m);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &m);
    // A declared length over the cap ends the transfer before its body.
    if (m.cap > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m.cap));

    for (auto& [name, value] : r.headers_) m.headers = curl_slist_append(m.headers, (name + ": " + value).c_str());

    if (r.method_ == "POST") {
        if (r.form_.multipart()) {
            m.mime = curl_mime_init(c);
            for (auto& p : r.form_.parts()) {
                curl_mimepart* part = curl_mime_addpart(m.mime);
                curl_mime_name(part, p.name.c_str());
                curl_mime_data(part, p.value.data(), p.value.size());
                if (!p.fileName.empty()) curl_mime_filename(part, p.fileName.c_str());
                if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
            }
            curl_easy_setopt(c, CURLOPT_MIMEPOST, m.mime);
        } else {
            std::string body = r.form_.UrlEncoded();
            // The length goes first, as COPYPOSTFIELDS uses it to copy the local body.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
            m.headers = curl_slist_append(m.headers, "Content-Type: application/x-www-form-urlencoded");
        }
    }
    // The list is passed on once complete, after the form may have added its Content-Type; curl
    // keeps the pointer, so Release frees it only after the handle.
    if (m.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, m.headers);

    if (curl_multi_add_handle(engine().multi, c) != CURLM_OK) {
        r.Complete(HttpRequest::Result::ConnectionError, "could not start a request");
        return;
    }
    m.inMulti = true;
    ++http::state().active;
}

void Http::Poll() {
    http::State& st = http::state();
    // Each isDone may lead here, so only the first call in a frame goes on, and it skips curl when
    // no transfer is running.
    if (!st.FirstPollThisFrame() || st.active == 0) return;
    Engine& e = engine();
    int running = 0;
    curl_multi_perform(e.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(e.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        // Read before the request completes, since removing its handle makes msg invalid.
        CURLcode code = msg->data.result;
        auto& m = static_cast<HttpRequest::Impl&>(*r->impl_);
        long status = 0;
        curl_easy_getinfo(m.easy, CURLINFO_RESPONSE_CODE, &status);
        r->responseCode_ = status;
        if (code != CURLE_OK) {
            // Curl itself refused the declared length, so Append never saw the excess; the flag
            // lets FailureText give the same reason for both.
            if (code == CURLE_FILESIZE_EXCEEDED) m.overCap = true;
            std::string why = m.FailureText();
            // With no reason from the transfer itself, curl's detailed message is used, or its
            // general text for the code if the buffer is empty.
            if (why.empty()) why = m.errorBuffer[0] ? m.errorBuffer : curl_easy_strerror(code);
            r->Complete(HttpRequest::Result::ConnectionError, why);
        } else {
            m.Answered(status);
        }
    }
}

}  // namespace platform
