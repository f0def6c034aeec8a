/*
 * Registers the HTTP routes for a project's manifest, its exhibition bundle, uploads and
 * single-file downloads. The manifests and the upload run inside Respond, returning an Answer or
 * throwing a Rejection, while the downloads fill the response themselves because SendFile streams
 * the body. Folder contents are looked up anew for each request; only bundle hashes are kept
 * between requests, in a table the server's threads share.
 */
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "tools/server/Clock.h"
#include "tools/server/ContentIndex.h"
#include "tools/server/Routes.h"
#include "tools/server/Text.h"
#include "tools/server/UploadStore.h"

namespace qmserver {
namespace {

// Streams a file from disk as the answer's body.
void SendFile(httplib::Response& res, const std::filesystem::path& path, std::uintmax_t size, const std::string& type) {
    // Opened here, before any of the answer is sent, so a file that cannot be opened still gets a
    // proper 404. The stream is shared because the provider runs after this function has returned
    // and has to be copyable, which an ifstream is not.
    auto stream = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*stream) {
        res.status = 404;
        res.set_content(StatusBody(404, "no such file in the content folder"), "application/json");
        return;
    }
    res.set_content_provider(static_cast<size_t>(size), type,
                             [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Each call sends at most 64 KiB and httplib calls again from the
                                 // new offset until `size` bytes are out. A file of 150000 bytes
                                 // goes as 65536, 65536 and 18928.
                                 char buf[64 * 1024];
                                 // Seeks every time, because the offset is httplib's choice: a
                                 // range request need not start at 0.
                                 stream->seekg(static_cast<std::streamoff>(offset));
                                 stream->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
                                 std::streamsize got = stream->gcount();
                                 // A file cut short while it is sent ends the answer, never pads it.
                                 if (got <= 0) return false;
                                 return sink.write(buf, static_cast<size_t>(got));
                             });
}

// A bundle is hashed once per change, not on every guide's start.
std::string BundleHash(const ExhibitionBundle& b) {
    // Size and change time together stand for the content: if either differs from the bundle
    // passed in, the file is hashed again and its entry replaced.
    struct Known {
        std::uintmax_t size;
        std::filesystem::file_time_type changed;
        std::string sha256;
    };
    static std::mutex mutex;
    static std::map<std::string, Known> known;
    const std::string key = b.path.string();
    {
        std::lock_guard lock(mutex);
        auto it = known.find(key);
        if (it != known.end() && it->second.size == b.size && it->second.changed == b.changed) return it->second.sha256;
    }
    // Hashing a large zip takes a while, so it runs with the mutex released and lookups of other
    // bundles do not wait. Two requests that both miss may each hash the file; the later one
    // overwrites the entry.
    auto sha = platform::Sha256OfFile(key);
    if (!sha) throw std::runtime_error("cannot read " + key);
    std::lock_guard lock(mutex);
    // Stored under the size and time the caller saw before hashing. If the file is replaced later,
    // the next lookup brings other values and misses.
    known[key] = {b.size, b.changed, *sha};
    return *sha;
}

}  // namespace

void AddContentRoutes(httplib::Server& server, ServerContext& ctx) {
    server.Get(R"(/api/upload/get-project/([^/]*))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        Respond(ctx, res, [&] {
            // The pattern also matches an empty id, so "/api/upload/get-project/" reaches this
            // check and gets a 400.
            auto id = ParseProjectId(req.matches[1]);
            if (!id) throw Rejection(400, "a project id is a whole number");
            ContentScan scan = ScanContent(ctx.contentDir);
            // Checked against the project list, not the files: a project folder without files
            // answers 200 with an empty list.
            if (std::find(scan.projects.begin(), scan.projects.end(), *id) == scan.projects.end())
                throw Rejection(404, "no project " + std::to_string(*id) + " in the content folder");
            // Made an array explicitly, since a default json value without entries would be
            // written as null instead of [].
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const ContentFile& f : scan.Project(*id))
                list.push_back({{"filename", f.filename},
                                {"filepath", f.filepath},
                                {"filetype", f.filetype},
                                {"project_id", f.projectId},
                                {"updated_at", f.updatedAt},
                                {"size", f.size}});
            return Answer{200, list.dump()};
        });
    });

    // The exhibition as one bundle: what the guides compare with the content they have.
    server.Get(R"(/api/exhibition/([^/]*)/manifest)", [&ctx](const httplib::Request& req, httplib::Response& res) {
        Respond(ctx, res, [&] {
            auto id = ParseProjectId(req.matches[1]);
            if (!id) throw Rejection(400, "a project id is a whole number");
            auto bundle = FindExhibitionBundle(ctx.contentDir, *id);
            if (!bundle)
                throw Rejection(404, "project " + std::to_string(*id) + " publishes no exhibition bundle");
            nlohmann::ordered_json m = {{"project_id", bundle->projectId},
                                        {"version", bundle->version},
                                        {"filepath", "exhibition/" + std::to_string(*id) + "/" + bundle->fileName},
                                        {"size", bundle->size},
                                        {"sha256", BundleHash(*bundle)},
                                        {"updated_at", bundle->updatedAt}};
            return Answer{200, m.dump()};
        });
    });
    // This pattern also fits ".../manifest", and httplib takes the first registered route that
    // matches, so the manifest route has to stay above it.
    server.Get(R"(/api/exhibition/([^/]*)/([^/]*))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        auto id = ParseProjectId(req.matches[1]);
        const std::string name = req.matches[2];
        std::error_code ec;
        // Only a bundle name is looked up, so the path holds nothing a request chose.
        std::optional<std::filesystem::path> path;
        // The id is printed back from its number, so "007" looks in folder "7", the same one
        // FindExhibitionBundle reads. Any version still on disk can be fetched, not only the
        // highest, so a guide holding a slightly older manifest can finish its download.
        if (id && !ctx.contentDir.empty() && ExhibitionBundleVersion(name))
            path = RegularFileInside(ctx.contentDir, ctx.contentDir / std::to_string(*id) / name);
        if (!path) {
            res.status = 404;
            res.set_content(StatusBody(404, "no such exhibition bundle"), "application/json");
            return;
        }
        SendFile(res, *path, std::filesystem::file_size(*path, ec), "application/zip");
    });

    server.Post("/api/upload",
                [&ctx](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    Respond(ctx, res, [&] {
                        auto key = CheckRequestKey(req.get_header_value("Idempotency-Key"));
                        auto parts = ReadMultipart(req, reader, ctx.limits.uploadBytes, "data_file", ctx.tempDir);
                        // Taken over the parts as they were received, before ParseUpload
                        // interprets them, and handed to StoreOnce along with the key.
                        const std::string hash = UploadRequestHash(parts);
                        Upload upload = ParseUpload(parts, ctx.limits);
                        // The record is written and the 201 answer built only inside this
                        // function, on the connection StoreOnce passes in; the route itself stores
                        // nothing outside it.
                        return StoreOnce(ctx.db, "upload", key, hash, [&](Connection& c) {
                            std::int64_t id = StoreUpload(c, upload, NowUtc());
                            return Answer{201, nlohmann::json{{"status", 201},
                                                              {"message", "upload stored"},
                                                              {"id", id},
                                                              {"size", upload.file->size()},
                                                              {"sha256", upload.sha256}}
                                                   .dump()};
                        });
                    });
                });

    // A file of a manifest, by its filepath under the API base. Only files the
    // scan lists are served, so no request can name anything else on disk.
    server.Get(R"(/api/([^/]+)/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        // None covers every reason alike: a refused name, an unknown folder, one that two projects
        // have, a link leading out. The client sees the same 404 for each.
        auto file = FindContentFile(ctx.contentDir, req.matches[1], req.matches[2]);
        if (!file) {
            res.status = 404;
            res.set_content(StatusBody(404, "no such file in the content folder"), "application/json");
            return;
        }
        SendFile(res, file->path, file->size, file->filetype);
    });
}

}  // namespace qmserver
