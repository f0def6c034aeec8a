#include "tools/server/Routes.h"

#include <httplib.h>

#include "tools/server/Text.h"

namespace qmserver {

void Respond(ServerContext& ctx, httplib::Response& res, const std::function<Answer()>& work) {
    Answer answer;
    try {
        answer = work();
    } catch (const Rejection& r) {
        answer = {r.status, StatusBody(r.status, r.what())};
        // The rest of a refused body is not read: the connection cannot carry another request.
        if (r.status == 413) res.set_header("Connection", "close");
    } catch (const DatabaseError& e) {
        if (ctx.logError) ctx.logError(e.what());
        if (!e.unavailable) {
            answer = {500, StatusBody(500, "the server could not store or read the data; nothing was stored")};
        } else {
            // The guides keep what they sent and send it again after this long.
            res.set_header("Retry-After", "10");
            answer = {503, StatusBody(503, "the database cannot be reached just now; nothing was stored, send again later")};
        }
    } catch (const std::exception& e) {
        if (ctx.logError) ctx.logError(e.what());
        answer = {500, StatusBody(500, "the server could not store or read the data; nothing was stored")};
    }
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
}

std::string ReadBody(const httplib::ContentReader& reader, size_t limit) {
    std::string body;
    bool tooLarge = false;
    bool whole = reader([&](const char* data, size_t length) {
        if (body.size() + length > limit) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge) throw Rejection(413, "the body is larger than " + std::to_string(limit) + " bytes");
    // A body that ended before its declared length is not a request.
    if (!whole) throw Rejection(400, "the body ended before its Content-Length");
    return body;
}

std::map<std::string, FormPart> ReadMultipart(const httplib::Request& req, const httplib::ContentReader& reader,
                                              size_t limit, std::string_view toFile,
                                              const std::filesystem::path& tempDir) {
    constexpr size_t kMaxParts = 32;
    // The library reads parts only when the type is written in lower case; any
    // other spelling would reach a reader it never set up.
    if (MediaType(req.get_header_value("Content-Type")) != "multipart/form-data" || !req.is_multipart_form_data())
        throw Rejection(415, "the body must be multipart/form-data");
    std::map<std::string, FormPart> parts;
    FormPart* current = nullptr;
    size_t total = 0;
    bool tooLarge = false, noRoom = false;
    std::string twice, why;
    bool ok = reader(
        [&](const httplib::MultipartFormData& header) {
            // Every part costs its headers too: a flood of empty parts is as large as a big one.
            total += 256 + header.name.size() + header.filename.size() + header.content_type.size();
            if (parts.size() >= kMaxParts || total > limit) {
                tooLarge = true;
                return false;
            }
            auto [it, fresh] = parts.emplace(header.name, FormPart{header.filename, header.content_type, {}, {}, {}});
            if (!fresh) {
                twice = header.name;
                return false;
            }
            current = &it->second;
            if (!toFile.empty() && header.name == toFile) {
                current->file = TempFile::Open(tempDir, why, true);
                if (!current->file) return !(noRoom = true);
            }
            return true;
        },
        [&](const char* data, size_t length) {
            total += length;
            if (total > limit) {
                tooLarge = true;
                return false;
            }
            if (current->file) {
                if (!current->file->Write(std::string_view(data, length))) return !(noRoom = true);
            } else {
                current->content.append(data, length);
            }
            return true;
        });
    if (noRoom) {
        // As a full database: nothing stored, the sender may try again later.
        DatabaseError e(why.empty() ? "no room on disk for an uploaded file" : why);
        e.unavailable = true;
        throw e;
    }
    if (tooLarge)
        throw Rejection(413, "the form is larger than " + std::to_string(limit) + " bytes or " +
                                 std::to_string(kMaxParts) + " parts");
    if (!twice.empty()) throw Rejection(400, "the form has \"" + twice + "\" more than once");
    if (!ok) throw Rejection(400, "the multipart body is malformed");
    for (auto& [name, part] : parts)
        if (part.file) part.sha256 = part.file->Sha256Hex();
    return parts;
}

void AddWrongMethods(httplib::Server& server, ServerContext& ctx) {
    // A known address asked the wrong way says so, rather than "no such address".
    struct Known {
        const char* path;
        const char* allowed;
    };
    static const Known known[] = {{"/api/network-check", "GET"},
                                  {"/api/feedback", "POST"},
                                  {"/api/analytics/upload-payload", "POST"},
                                  {"/api/upload", "POST"},
                                  {R"(/api/upload/get-project/[^/]*)", "GET"},
                                  {R"(/api/exhibition/[^/]*/[^/]*)", "GET"}};
    for (const Known& k : known) {
        auto handler = [&ctx, k](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Allow", k.allowed);
            Respond(ctx, res, [&]() -> Answer {
                throw Rejection(405, req.method + " is not answered here; use " + k.allowed);
            });
        };
        // The string_view makes this compare the text; two bare char pointers would compare
        // addresses.
        if (std::string_view(k.allowed) == "GET") {
            server.Post(k.path, handler);
            server.Put(k.path, handler);
            server.Delete(k.path, handler);
        } else {
            server.Get(k.path, handler);
            server.Put(k.path, handler);
            server.Delete(k.path, handler);
        }
    }
}

void AddStatusRoutes(httplib::Server& server, ServerContext& ctx) {
    // The guide's network check reads {"status","message"}: 200 and a message mean "reachable".
    server.Get("/api/network-check", [&ctx](const httplib::Request&, httplib::Response& res) {
        Respond(ctx, res, [] { return Answer{200, StatusBody(200, "Quillmoor server is running")}; });
    });
    // For a load balancer: 200 while this instance can reach its database, 503
    // (from Respond) when it cannot, so requests go to the others.
    server.Get("/api/health", [&ctx](const httplib::Request&, httplib::Response& res) {
        Respond(ctx, res, [&] {
            ctx.db.Read([](Connection& c) { c.Query("SELECT 1"); });
            return Answer{200, StatusBody(200, "ready")};
        });
    });
}

}  // namespace qmserver
