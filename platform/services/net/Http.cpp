/*
 * Takes an HTTP request from its setters through Send to one final result, apart from the engine
 * that moves the bytes. Send fixes the size cap, lets Transfer::Begin claim the download target
 * and starts the engine; Append stores arriving bytes in memory or in a part file. Complete is the
 * common end: it moves a finished part file into place, records the result and releases the
 * transfer. The settings, the claimed targets and the mark of the last poll sit in one shared
 * state. The request's setters take effect only before Send.
 */
#include "platform/services/net/Http.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Settings.h"
#include "platform/services/net/HttpTransfer.h"

namespace platform {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- form

void HttpForm::AddField(std::string name, std::string value) {
    parts_.push_back({std::move(name), std::move(value), "", ""});
}

void HttpForm::AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string contentType) {
    parts_.push_back({std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)});
}

bool HttpForm::multipart() const {
    for (auto& p : parts_)
        if (!p.fileName.empty() || !p.contentType.empty()) return true;
    return false;
}

std::string Http::PercentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: a negative char would be out of range for isalnum and for the
    // digit table. The UTF-8 bytes C3 A9 become %C3%A9.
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
        if (!out.empty()) out += '&';
        out += Http::PercentEncode(p.name) + "=" + Http::PercentEncode(p.value);
    }
    return out;
}

// ---------------------------------------------------------------- shared state

namespace http {

// Never destroyed: requests may outlive every other static.
State& state() {
    static State* s = new State();
    return *s;
}

// Without a runtime there are no frames to count, so each call may poll. The runtime is compared
// as well as the frame number, since another runtime can reach the same number.
bool State::FirstPollThisFrame() {
    if (const Runtime* rt = Runtime::Current()) {
        if (rt == polledRuntime && rt->frameCount() == polledFrame) return false;
        polledRuntime = rt;
        polledFrame = rt->frameCount();
    }
    return true;
}

// Two spellings of one path must give one key: a/../b.bin and b.bin both become the absolute path
// of b.bin. Only the text is worked on, so the file need not exist.
std::string TargetKey(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    return (ec ? fs::path(path) : abs).lexically_normal().string();
}

}  // namespace http

namespace {

// A value that must be positive, else its default (a zero time-out would mean none).
template <class T> T Positive(T value, T fallback, const char* key) {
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
    // Zero is a valid number of redirects, so only negative values go to Positive, which would
    // replace a zero too.
    if (s.networkMaxRedirects < 0) s.networkMaxRedirects = Positive(s.networkMaxRedirects, d.networkMaxRedirects, "networkMaxRedirects");
    return s;
}

}  // namespace

namespace http {

bool Transfer::Begin(std::string* error) {
    const std::string& target = owner->downloadTarget();
    if (target.empty()) return true;
    std::string key = TargetKey(target);
    if (state().busyTargets.count(key)) {
        *error = "another download is already writing " + target;
        return false;
    }
    // Claimed before the file is opened, since opening with wb would empty a part file another
    // request is writing. holdsTarget is set only after the claim, so a refused request does not
    // free the other's.
    state().busyTargets.insert(key);
    holdsTarget = true;
    partPath = target + ".part";
    part = std::fopen(partPath.c_str(), "wb");
    if (!part) {
        // Cleared so that ReleasePart does not delete a file this transfer never opened; the claim
        // on the target stays until then.
        partPath.clear();
        *error = "could not write " + target + ".part";
        return false;
    }
    return true;
}

bool Transfer::Append(const char* data, size_t bytes) {
    HttpRequest& r = *owner;
    if (part) {
        // A cap of 0 leaves a download unlimited. With a cap of 10 and 8 bytes received, 2 more
        // pass, while a piece of 3 is refused whole.
        if (cap > 0 && r.received_ + static_cast<int64_t>(bytes) > cap) {
            overCap = true;
            return false;
        }
        if (std::fwrite(data, 1, bytes, part) != bytes) {
            writeFailed = true;
            return false;
        }
    } else {
        if (static_cast<int64_t>(r.body_.size() + bytes) > cap) {
            overCap = true;
            return false;
        }
        r.body_.append(data, bytes);
    }
    r.received_ += static_cast<int64_t>(bytes);
    return true;
}

void Transfer::ReleasePart() {
    if (part) std::fclose(part);
    part = nullptr;
    if (!partPath.empty()) {
        std::error_code ec;
        fs::remove(partPath, ec);
        partPath.clear();
    }
    if (holdsTarget) state().busyTargets.erase(TargetKey(owner->downloadTarget()));
    holdsTarget = false;
}

// Ask before ReleasePart, which clears the partPath named here. Empty means that neither the cap
// nor a failed write ended the transfer.
std::string Transfer::FailureText() const {
    if (overCap) return HttpRequest::kTooLarge + std::to_string(cap) + " bytes";
    if (writeFailed) return "could not write " + partPath;
    return "";
}

// Only a 2xx answer may replace a file, so a 304 fails a download but is a success for a request
// kept in memory.
void Transfer::Answered(long status) {
    HttpRequest& r = *owner;
    if (status >= 400) {
        r.Complete(HttpRequest::Result::ProtocolError, "HTTP " + std::to_string(status));
    } else if (!r.target_.empty() && (status < 200 || status > 299)) {
        r.Complete(HttpRequest::Result::ConnectionError,
                   "the server answered " + std::to_string(status) + " instead of the file");
    } else {
        r.Complete(HttpRequest::Result::Success, "");
    }
}

}  // namespace http

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)), impl_(http::NewTransfer()) {
    impl_->owner = this;
}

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
    if (result_ == Result::NotSent) target_ = std::move(path);
}

void HttpRequest::SetMaxBytes(int64_t bytes) {
    if (result_ == Result::NotSent) maxBytes_ = std::max<int64_t>(bytes, 0);
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
    if (result_ != Result::NotSent) return;
    // A line break would start a header of the caller's choosing.
    auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) {
        Debug::LogError("Network: refused the request header '" + name + "'");
        return;
    }
    headers_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::Complete(Result result, std::string error) {
    http::Transfer& m = *impl_;
    if (m.part) {
        bool flushed = std::fflush(m.part) == 0;
        // Buffered bytes may fail to reach the file only now, so flush and close must both succeed
        // before the rename. fclose stands first in the condition so that it runs even after a
        // failed flush.
        flushed = std::fclose(m.part) == 0 && flushed;
        m.part = nullptr;
        if (result == Result::Success && !flushed) {
            result = Result::ConnectionError;
            error = "could not write " + m.partPath;
        }
        if (result == Result::Success) {
            std::error_code ec;
            // Until this succeeds partPath stays set, which tells ReleasePart to delete the part
            // file.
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
    impl_->Release();
}

void HttpRequest::Send() {
    if (result_ != Result::NotSent) return;
    result_ = Result::InProgress;
    http::Transfer& m = *impl_;
    // Bodies kept in memory are capped by the settings (or less); a download only
    // when its caller names a size it may not pass.
    const int64_t bodyCap = Http::settings().networkMaxBodyBytes;
    // In memory the smaller limit wins: with 8388608 in the settings, a maxBytes_ of 1000 gives
    // 1000 and one of 20000000 gives 8388608. A download uses its own value, or 0 for no limit.
    m.cap = maxBytes_ > 0 ? (target_.empty() ? std::min<int64_t>(maxBytes_, bodyCap) : maxBytes_)
                          : (target_.empty() ? bodyCap : 0);
    std::string error;
    // A target that is taken or cannot be opened ends the request inside Send, so it may be done
    // as soon as Send returns.
    if (!m.Begin(&error)) {
        Complete(Result::ConnectionError, error);
        return;
    }
    impl_->Start();
}

void HttpRequest::Abort() {
    if (result_ == Result::InProgress) Complete(Result::ConnectionError, "Request aborted");
}

bool HttpRequest::isDone() const {
    // Polling can complete this very request, so result_ is read again afterwards. A request not
    // yet sent counts as not done.
    if (result_ == Result::InProgress) Http::Poll();
    return result_ != Result::InProgress && result_ != Result::NotSent;
}

float HttpRequest::progress() const {
    if (result_ == Result::Success) return 1.0f;
    if (expected_ <= 0) return 0.0f;
    double p = static_cast<double>(received_) / static_cast<double>(expected_);
    return static_cast<float>(p > 1 ? 1 : p);
}

// ---------------------------------------------------------------- Http

const HttpSettings& Http::settings() {
    http::State& e = http::state();
    if (!e.settings) {
        HttpSettings s = Settings::Load<HttpSettings>("Network");
        // A CA file named in the settings sits beside them.
        if (!s.networkCAFile.empty()) s.networkCAFile = Path::Combine(Application::settingsPath(), s.networkCAFile);
        e.settings = Checked(s);
    }
    return *e.settings;
}

void Http::SetSettings(const HttpSettings& s) { http::state().settings = Checked(s); }

void Http::ReloadSettings() { http::state().settings.reset(); }

int Http::activeTransfers() { return http::state().active; }

int Http::RemovePartialDownloads(const std::string& folder) {
    http::State& e = http::state();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    // Files are gathered first and deleted after the walk, so the folders do not change under the
    // iterator. An error ends the walk, but what was found by then is still removed.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".part" || !it->is_regular_file(ec)) continue;
        std::string target = p.string().substr(0, p.string().size() - 5);
        if (!e.busyTargets.count(http::TargetKey(target))) stale.push_back(p);
    }
    int removed = 0;
    for (auto& p : stale) removed += fs::remove(p, ec) ? 1 : 0;
    return removed;
}

}  // namespace platform
