/*
 * Runs HTTP requests over one shared libcurl multi handle without blocking, and keeps the settings
 * they use. Send claims the download target, sets up an easy handle and adds it to the engine;
 * Poll, reached through isDone, then moves the transfers along, at most once a frame while a
 * Runtime is current. Curl hands received bytes to Impl::Write, which fills the body or a ".part"
 * file. Success, failure and Abort all end in Complete, which renames a finished part file onto
 * its target and releases the handles. The engine's state has no lock, so calls belong on one
 * thread.
 */
#include "platform/services/net/Http.h"

#include <algorithm>
#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Settings.h"

namespace platform {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- form

void HttpForm::AddField(std::string name, std::string value) {
    parts_.push_back({std::move(name), std::move(value), "", ""});
}

void HttpForm::AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string contentType) {
    parts_.push_back({std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)});
}

// One part with a file name or content type switches the whole form to multipart; otherwise the
// parts go out URL-encoded, binary data included.
bool HttpForm::multipart() const {
    for (auto& p : parts_)
        if (!p.fileName.empty() || !p.contentType.empty()) return true;
    return false;
}

std::string Http::PercentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned char matters: isalnum is undefined for negative values, and the shift below
    // needs 0 to 255. A space (0x20) becomes "%20", and the byte 0xC3 becomes "%C3".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpForm::UrlEncoded() const {
    std::string out;
    for (auto& p : parts_) {
        // Even an empty first field leaves "=" in out, so the separator is never missed.
        if (!out.empty()) out += '&';
        out += Http::PercentEncode(p.name) + "=" + Http::PercentEncode(p.value);
    }
    return out;
}

// ---------------------------------------------------------------- engine

namespace {

// The state that all requests share. The settings stay empty until first asked for, and active
// counts the easy handles now in multi, so it must change together with Impl::inMulti.
struct Engine {
    CURLM* multi = nullptr;
    std::optional<HttpSettings> settings;
    const Runtime* polledRuntime = nullptr;
    uint64_t polledFrame = 0;
    std::set<std::string> busyTargets;  // downloads writing right now
    int active = 0;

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

// Gives different spellings of one path the same key, so "a/../b.txt" and "b.txt" clash in
// busyTargets. It works on the text alone and does not resolve symbolic links.
std::string TargetKey(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    return (ec ? fs::path(path) : abs).lexically_normal().string();
}

// A value that must be positive, else its default (a zero time-out would mean none).
template <class T> T Positive(T value, T fallback, const char* key) {
    // Written as "above 0" so that a NaN time-out fails the test too and gets the default.
    if (value > 0) return value;
    Debug::LogWarning(std::string("Network: ") + key + " must be above 0; using " + std::to_string(fallback));
    return fallback;
}

HttpSettings Checked(HttpSettings s) {
    HttpSettings d;
    s.networkConnectTimeout = Positive(s.networkConnectTimeout, d.networkConnectTimeout, "networkConnectTimeout");
    s.networkTimeout = Positive(s.networkTimeout, d.networkTimeout, "networkTimeout");
    s.networkDownloadTimeout = Positive(s.networkDownloadTimeout, d.networkDownloadTimeout, "networkDownloadTimeout");
    s.networkMaxBodyBytes = Positive(s.networkMaxBodyBytes, d.networkMaxBodyBytes, "networkMaxBodyBytes");
    // Zero is a valid choice here and allows no redirect, so only a negative count is replaced; to
    // curl, -1 would mean no limit.
    if (s.networkMaxRedirects < 0) s.networkMaxRedirects = Positive(s.networkMaxRedirects, d.networkMaxRedirects, "networkMaxRedirects");
    return s;
}

}  // namespace

// The curl side of one request: its handles, its part file and its claim on the target. Release
// can run at any stage and more than once, because each resource is cleared as it is let go.
struct HttpRequest::Impl {
    HttpRequest* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::FILE* part = nullptr;
    std::string partPath;
    bool holdsTarget = false;
    bool inMulti = false;
    int64_t cap = 0;
    bool overCap = false;
    bool writeFailed = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Impl() { Release(); }

    void Release() {
        if (easy) {
            if (inMulti) {
                // The handle has to leave the multi handle before it is cleaned up. This also
                // means Poll cannot meet a request that has been destroyed.
                curl_multi_remove_handle(engine().multi, easy);
                --engine().active;
            }
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        inMulti = false;
        // The header list and the form are used by the easy handle during the transfer, so they
        // are freed only after it is gone.
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
        if (mime) curl_mime_free(mime);
        mime = nullptr;
        if (part) std::fclose(part);
        part = nullptr;
        // A partPath still set here means the download did not finish, so the file is deleted.
        // Complete clears it after a successful rename.
        if (!partPath.empty()) {
            std::error_code ec;
            fs::remove(partPath, ec);
            partPath.clear();
        }
        // Only the request that made the claim may erase it; one refused because the target was
        // busy has holdsTarget false and leaves the other's claim alone.
        if (holdsTarget) engine().busyTargets.erase(TargetKey(owner->target_));
        holdsTarget = false;
    }

    // Called by curl for each piece of the answer. Returning fewer bytes than were given makes
    // curl end the transfer with an error, and the flag set beforehand tells Poll which reason to
    // report.
    static size_t Write(char* data, size_t size, size_t n, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t bytes = size * n;
        HttpRequest& r = *self->owner;
        if (self->part) {
            // The check comes before the write, so the file never exceeds the cap: with a cap of
            // 1000 and 900 received, a piece of 200 is refused whole. A cap of 0 means no limit
            // for files.
            if (self->cap > 0 && r.received_ + static_cast<int64_t>(bytes) > self->cap) {
                self->overCap = true;
                return 0;
            }
            if (std::fwrite(data, 1, bytes, self->part) != bytes) {
                self->writeFailed = true;
                return 0;
            }
        } else {
            if (static_cast<int64_t>(r.body_.size() + bytes) > self->cap) {
                self->overCap = true;
                return 0;
            }
            r.body_.append(data, bytes);
        }
        r.received_ += static_cast<int64_t>(bytes);
        return bytes;
    }

    static int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* self = static_cast<Impl*>(user);
        self->owner->expected_ = total;
        (void)now;
        // Any other value would make curl abort the transfer.
        return 0;
    }
};

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

// Defined here because deleting impl_ needs the complete Impl type.
HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest("GET", std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, HttpForm form) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest("POST", std::move(url)));
    r->form_ = std::move(form);
    return r;
}

void HttpRequest::SetDownloadTarget(std::string path) {
    // Like the other setters, this has no effect once Send has run, since the cap, part file and
    // claim are worked out from target_ there.
    if (result_ == Result::NotSent) target_ = std::move(path);
}

void HttpRequest::SetMaxBytes(int64_t bytes) {
    // A negative limit becomes 0, which means the request has no limit of its own.
    if (result_ == Result::NotSent) maxBytes_ = std::max<int64_t>(bytes, 0);
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
    if (result_ != Result::NotSent) return;
    // A line break would start a header of the caller's choosing.
    auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    // A colon is refused in the name because it would end the name early in the "name: value" line
    // built by Send.
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) {
        Debug::LogError("Network: refused the request header '" + name + "'");
        return;
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

// The single way a sent request ends. It may turn a success into an error when the file cannot be
// flushed, closed or renamed, so result_ is set only after that.
void HttpRequest::Complete(Result result, std::string error) {
    Impl& m = *impl_;
    if (m.part) {
        bool flushed = std::fflush(m.part) == 0;
        // fclose stands first in the condition so that the file is closed even when the flush
        // failed. Closing also has to come before the rename, which some systems refuse for an
        // open file.
        flushed = std::fclose(m.part) == 0 && flushed;
        m.part = nullptr;
        if (result == Result::Success && !flushed) {
            result = Result::ConnectionError;
            error = "could not write " + m.partPath;
        }
        if (result == Result::Success) {
            std::error_code ec;
            fs::rename(m.partPath, target_, ec);
            if (ec) {
                result = Result::ConnectionError;
                error = "could not replace " + target_ + ": " + ec.message();
            } else {
                m.partPath.clear();
            }
        }
    }
    result_ = result;
    error_ = std::move(error);
    // Deletes a part file that was not renamed and frees the target for another download.
    m.Release();
}

void HttpRequest::Send() {
    if (result_ != Result::NotSent) return;
    result_ = Result::InProgress;
    Engine& e = engine();
    const HttpSettings& s = Http::settings();
    Impl& m = *impl_;
    // An in-memory answer gets the smaller of its own limit and the settings' limit: with 500
    // asked and 1000 set, 500. A download uses its own limit even if larger, and has none when it
    // named none.
    m.cap = maxBytes_ > 0 ? (target_.empty() ? std::min<int64_t>(maxBytes_, s.networkMaxBodyBytes) : maxBytes_)
                          : (target_.empty() ? s.networkMaxBodyBytes : 0);

    if (!target_.empty()) {
        std::string key = TargetKey(target_);
        if (e.busyTargets.count(key)) {
            Complete(Result::ConnectionError, "another download is already writing " + target_);
            return;
        }
        e.busyTargets.insert(key);
        // Set before the file is opened, so that a failed fopen still gives the claim back through
        // Complete.
        m.holdsTarget = true;
        m.partPath = target_ + ".part";
        m.part = std::fopen(m.partPath.c_str(), "wb");
        if (!m.part) {
            // Nothing was opened, so Release must not delete whatever lies at that path.
            m.partPath.clear();
            Complete(Result::ConnectionError, "could not write " + target_ + ".part");
            return;
        }
    }

    m.easy = curl_easy_init();
    if (!m.easy) {
        Complete(Result::ConnectionError, "could not start a request");
        return;
    }
    CURL* c = m.easy;
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    // Lets Poll get from a finished easy handle back to its request.
    curl_easy_setopt(c, CURLOPT_PRIVATE, this);
    // Curl keeps this pointer rather than a copy, so the buffer lives in Impl, as long as the
    // handle.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m.errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(s.networkMaxRedirects));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.networkConnectTimeout * 1000));
    float total = target_.empty() ? s.networkTimeout : s.networkDownloadTimeout;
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

    for (auto& [name, value] : headers_) m.headers = curl_slist_append(m.headers, (name + ": " + value).c_str());

    if (method_ == "POST") {
        if (form_.multipart()) {
            m.mime = curl_mime_init(c);
            for (auto& p : form_.parts()) {
                curl_mimepart* part = curl_mime_addpart(m.mime);
                curl_mime_name(part, p.name.c_str());
                curl_mime_data(part, p.value.data(), p.value.size());
                if (!p.fileName.empty()) curl_mime_filename(part, p.fileName.c_str());
                if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
            }
            curl_easy_setopt(c, CURLOPT_MIMEPOST, m.mime);
        } else {
            std::string body = form_.UrlEncoded();
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it
            // the body would be measured up to its first zero byte. The copy is needed because
            // body is local.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
            m.headers = curl_slist_append(m.headers, "Content-Type: application/x-www-form-urlencoded");
        }
    }
    if (m.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, m.headers);

    if (curl_multi_add_handle(e.multi, c) != CURLM_OK) {
        Complete(Result::ConnectionError, "could not start a request");
        return;
    }
    // Set only after the add succeeded, so the failures above do not lower active in Release.
    m.inMulti = true;
    ++e.active;
}

void HttpRequest::Abort() {
    if (result_ == Result::InProgress) Complete(Result::ConnectionError, "Request aborted");
}

bool HttpRequest::isDone() const {
    // Asking is what drives the transfers: a request that nobody asks about advances only when
    // another one is polled.
    if (result_ == Result::InProgress) Http::Poll();
    return result_ != Result::InProgress && result_ != Result::NotSent;
}

float HttpRequest::progress() const {
    if (result_ == Result::Success) return 1.0f;
    // Without a declared length there is nothing to divide by, so progress stays 0 until success.
    // With 50 of 200 bytes it is 0.25.
    if (expected_ <= 0) return 0.0f;
    double p = static_cast<double>(received_) / static_cast<double>(expected_);
    return static_cast<float>(p > 1 ? 1 : p);
}

// ---------------------------------------------------------------- Http

const HttpSettings& Http::settings() {
    Engine& e = engine();
    if (!e.settings) {
        HttpSettings s = Settings::Load<HttpSettings>("Network");
        // A CA file named in the settings sits beside them.
        if (!s.networkCAFile.empty()) s.networkCAFile = Path::Combine(Application::settingsPath(), s.networkCAFile);
        e.settings = Checked(s);
    }
    return *e.settings;
}

// Unlike settings(), this takes the CA file path as given and does not join it to the settings
// folder.
void Http::SetSettings(const HttpSettings& s) { engine().settings = Checked(s); }

// The next settings() call loads them again; references it returned earlier are no longer valid.
void Http::ReloadSettings() { engine().settings.reset(); }

int Http::activeTransfers() { return engine().active; }

int Http::RemovePartialDownloads(const std::string& folder) {
    Engine& e = engine();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    // Files are collected first and deleted after the walk, so the iterator never runs over a
    // changing folder.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".part" || !it->is_regular_file(ec)) continue;
        // Cuts the five characters of ".part": "map.bin.part" belongs to "map.bin", and is kept
        // while that target is being written.
        std::string target = p.string().substr(0, p.string().size() - 5);
        if (!e.busyTargets.count(TargetKey(target))) stale.push_back(p);
    }
    int removed = 0;
    for (auto& p : stale) removed += fs::remove(p, ec) ? 1 : 0;
    return removed;
}

void Http::Poll() {
    Engine& e = engine();
    if (const Runtime* rt = Runtime::Current()) {
        // Many requests may ask in one frame, but only the first call steps curl. Without a
        // Runtime every call does.
        if (rt == e.polledRuntime && rt->frameCount() == e.polledFrame) return;
        e.polledRuntime = rt;
        e.polledFrame = rt->frameCount();
    }
    if (e.active == 0) return;
    int running = 0;
    curl_multi_perform(e.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(e.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        // Copied now because Complete removes the handle from the multi handle, after which msg is
        // no longer valid.
        CURLcode code = msg->data.result;
        HttpRequest::Impl& m = *r->impl_;
        long status = 0;
        curl_easy_getinfo(m.easy, CURLINFO_RESPONSE_CODE, &status);
        r->responseCode_ = status;
        if (code != CURLE_OK) {
            std::string why;
            if (m.overCap || code == CURLE_FILESIZE_EXCEEDED)
                why = HttpRequest::kTooLarge + std::to_string(m.cap) + " bytes";
            else if (m.writeFailed)
                why = "could not write " + m.partPath;
            else
                why = m.errorBuffer[0] ? m.errorBuffer : curl_easy_strerror(code);
            r->Complete(HttpRequest::Result::ConnectionError, why);
        } else if (status >= 400) {
            // Curl reports an HTTP error status as a successful transfer, so it is sorted out
            // here. A 404 becomes a ProtocolError.
            r->Complete(HttpRequest::Result::ProtocolError, "HTTP " + std::to_string(status));
        } else if (!r->target_.empty() && (status < 200 || status > 299)) {
            r->Complete(HttpRequest::Result::ConnectionError,
                        "the server answered " + std::to_string(status) + " instead of the file");
        } else {
            r->Complete(HttpRequest::Result::Success, "");
        }
    }
}

}  // namespace platform
