/*
 * Reads a text from a path or address and hands it back as a request that the caller polls. Load
 * sorts the address by its scheme: http and https go to an HttpRequest whose answer TextRequest
 * takes over later, while the rest passes through LocalPath and is read on the spot. With a
 * Runtime running, isDone holds either result back until the next frame. Settle, which isDone
 * runs, copies a web answer into the text or error, so ask isDone before reading them.
 */
#include "platform/services/net/TextLoader.h"

#include <cctype>

#include "platform/core/Files.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {

// "scheme" of "scheme://...", lower-cased; "" for a plain path.
std::string SchemeOf(const std::string& address) {
    size_t colon = address.find("://");
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        char c = address[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each %XX into its byte, so "a%20b" gives "a b". A cut-off or non-hex escape gives none,
// and so does %00, which would end the path early in C calls.
std::optional<std::string> PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

}  // namespace

// Without a current Runtime firstDoneFrame_ stays empty, and isDone then waits for no frame.
TextRequest::TextRequest(std::string address) : address_(std::move(address)) {
    if (Runtime* rt = Runtime::Current()) firstDoneFrame_ = rt->frameCount() + 1;
}

void TextRequest::FinishFrom(std::shared_ptr<HttpRequest> request) {
    if (finished_ || !request) return;
    web_ = std::move(request);
    Settle();
}

// Takes the web answer over once and lets the HttpRequest go; later calls return at the first
// line. It is const because isDone is, hence the mutable fields.
void TextRequest::Settle() const {
    if (!web_ || !web_->isDone()) return;
    auto web = std::move(web_);
    web_.reset();
    if (web->result() == HttpRequest::Result::Success) {
        text_ = web->text();
    } else {
        error_ = web->error() + " (" + address_ + ")";
        failed_ = true;
    }
    finished_ = true;
}

bool TextRequest::isDone() const {
    Settle();
    if (!finished_) return false;
    Runtime* rt = Runtime::Current();
    return !firstDoneFrame_ || !rt || rt->frameCount() >= *firstDoneFrame_;
}

void TextRequest::Finish(std::string text) {
    if (finished_) return;
    text_ = std::move(text);
    finished_ = true;
}

void TextRequest::Fail(std::string error) {
    if (finished_) return;
    error_ = std::move(error);
    failed_ = true;
    finished_ = true;
}

std::optional<std::string> TextLoader::LocalPath(const std::string& address, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (address.empty()) return fail("the address is empty");
    std::string scheme = SchemeOf(address);
    if (scheme.empty()) return address;
    if (scheme != "file") return fail("no loader for " + scheme + ":// addresses");
    // file:///abs/path or file://localhost/abs/path; a file on another host is not local.
    std::string rest = address.substr(7);
    // Drops the nine letters of "localhost" but keeps the slash: "localhost/a.txt" becomes
    // "/a.txt".
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    if (rest.empty() || rest.front() != '/') return fail("a file address names a file on another host");
    // The query and fragment go before decoding, so an escaped %3F or %23 stays part of the file
    // name.
    size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos) rest = rest.substr(0, cut);
    auto decoded = PercentDecode(rest);
    if (!decoded) return fail("a file address has a broken %-escape");
    return decoded;
}

std::shared_ptr<TextRequest> TextLoader::Load(const std::string& address) {
    auto request = std::make_shared<TextRequest>(address);
    std::string scheme = SchemeOf(address);
    if (scheme == "http" || scheme == "https") {
        auto web = HttpRequest::Get(address);
        web->Send();
        request->FinishFrom(std::move(web));
        return request;
    }
    std::string why;
    auto path = LocalPath(address, &why);
    if (!path) {
        request->Fail(why);
        return request;
    }
    if (!Files::Exists(*path)) {
        request->Fail("no file at " + *path);
        return request;
    }
    auto text = Files::ReadAllText(*path, &why);
    if (!text) request->Fail("cannot read " + *path + ": " + why);
    else request->Finish(std::move(*text));
    return request;
}

}  // namespace platform
