#include "tools/server/WebGuide.h"

#include <httplib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace qmserver {

namespace {

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

bool TakesGzip(const httplib::Request& req) {
    std::string accept = req.get_header_value("Accept-Encoding");
    return std::regex_search(accept, std::regex(R"((^|[,\s])gzip(\s*;\s*q=(1|0\.[0-9]*[1-9][0-9]*))?(\s*,|\s*$))"));
}

}  // namespace

std::optional<WebFileHeaders> WebFileHeadersFor(const std::string& name) {
    // One flat folder of plain names: nothing reaches outside it.
    static const std::regex plain(R"([A-Za-z0-9_-][A-Za-z0-9._-]*)");
    if (!std::regex_match(name, plain) || name.find("..") != std::string::npos) return std::nullopt;
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},     {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},             {".data", "application/octet-stream"},
        {".webmanifest", "application/manifest+json"}, {".png", "image/png"},
    };
    WebFileHeaders h;
    for (auto& [ext, type] : types) {
        std::string e = ext;
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) h.contentType = type;
    }
    if (h.contentType.empty()) return std::nullopt;
    // A name with its content's hash never changes; the page and the service
    // worker are asked again on every visit, so a new build is found at once.
    static const std::regex hashed(R"(.*\.[0-9a-f]{12}\.[A-Za-z.]+)");
    h.cacheControl = std::regex_match(name, hashed) ? "public, max-age=31536000, immutable" : "no-cache";
    return h;
}

void AddWebGuideRoutes(httplib::Server& server, const std::filesystem::path& webDir) {
    server.Get(R"(/([^/]*))", [webDir](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        if (name.empty()) name = "index.html";
        auto headers = WebFileHeadersFor(name);
        std::filesystem::path path = webDir / name;
        std::error_code ec;
        if (!headers || !std::filesystem::is_regular_file(path, ec)) {
            res.status = 404;
            return;
        }
        std::string body;
        // The precompressed copy beside the file, for a browser that takes it.
        std::filesystem::path gz = path.string() + ".gz";
        res.set_header("Vary", "Accept-Encoding");
        if (TakesGzip(req) && std::filesystem::is_regular_file(gz, ec) && ReadFile(gz, body)) {
            res.set_header("Content-Encoding", "gzip");
        } else if (!ReadFile(path, body)) {
            res.status = 500;
            return;
        }
        res.set_header("Cache-Control", headers->cacheControl);
        // The program's threads share memory, which browsers allow only to a
        // page isolated from other origins.
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
        res.set_header("Cross-Origin-Resource-Policy", "same-origin");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(std::move(body), headers->contentType);
    });
}

}  // namespace qmserver
