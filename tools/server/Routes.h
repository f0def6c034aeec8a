#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tools/server/Database.h"
#include "tools/server/Limits.h"
#include "tools/server/RequestKeys.h"
#include "tools/server/TempFile.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace qmserver {

class StaffSessions;

// What every route reaches.
struct ServerContext {
    Database& db;
    Limits limits;
    std::filesystem::path contentDir;  // empty: no content is served
    // Where a route says what went wrong inside (the request log has the line itself).
    std::function<void(const std::string&)> logError;
    // Logged-in staff; none while the dashboard is off (no password file).
    StaffSessions* staff = nullptr;
    bool https = false;
    std::filesystem::path tempDir;  // where uploaded files wait to be stored; empty: TempFolder's
};

// Runs `work`, which fills the answer: a Rejection becomes its 4xx with the
// reason as {"status","message"}, anything else a 500 with the cause logged.
void Respond(ServerContext& ctx, httplib::Response& res, const std::function<Answer()>& work);

// The request's body, read through the content reader, at most `limit` bytes
// (413 past that).
std::string ReadBody(const httplib::ContentReader& reader, size_t limit);

// One part of a multipart/form-data body: its bytes in `content`, or for the
// part read to a file in `file` with their SHA-256.
struct FormPart {
    std::string filename;
    std::string contentType;
    std::string content;
    std::unique_ptr<TempFile> file;
    std::string sha256;
};
// name -> part; a name sent twice is refused. At most `limit` bytes of parts
// (their headers counted) and a few dozen parts. The part named `toFile` goes
// to a file in `tempDir` as it is read.
std::map<std::string, FormPart> ReadMultipart(const httplib::Request& req, const httplib::ContentReader& reader,
                                              size_t limit, std::string_view toFile = {},
                                              const std::filesystem::path& tempDir = {});

// 405 with an Allow header for the API's addresses asked with another method.
// Added first: the file route would otherwise take a GET of a POST address.
void AddWrongMethods(httplib::Server& server, ServerContext& ctx);

// The areas of the API, each in its own file.
void AddStatusRoutes(httplib::Server& server, ServerContext& ctx);     // network check
void AddFeedbackRoutes(httplib::Server& server, ServerContext& ctx);   // survey answers
void AddAnalyticsRoutes(httplib::Server& server, ServerContext& ctx);  // usage sessions
void AddContentRoutes(httplib::Server& server, ServerContext& ctx);    // manifest, files, uploads
void AddStaffRoutes(httplib::Server& server, ServerContext& ctx);      // the staff dashboard

}  // namespace qmserver
