#include "tools/server/UploadStore.h"

#include "tools/server/ContentIndex.h"
#include "tools/server/Text.h"

namespace qmserver {

Upload ParseUpload(std::map<std::string, FormPart>& parts, const Limits& limits) {
    auto file = parts.find("data_file");
    if (file == parts.end()) throw Rejection(400, "the form has no \"data_file\"");
    Upload u;
    u.content = std::move(file->second.content);
    u.sha256 = Sha256Hex(u.content);
    auto text = [&](const char* name) -> std::optional<std::string> {
        auto it = parts.find(name);
        if (it == parts.end()) return std::nullopt;
        const std::string& v = it->second.content;
        if (v.size() > limits.nameChars || !IsPlainText(v))
            throw Rejection(400, std::string("\"") + name + "\" must be a short text");
        return v;
    };
    u.filename = text("filename");
    u.filetype = text("filetype");
    if (auto id = text("project_id")) {
        u.projectId = ParseProjectId(*id);
        if (!u.projectId) throw Rejection(400, "\"project_id\" must be a whole number");
    }
    return u;
}

std::int64_t StoreUpload(Connection& c, const Upload& u, const std::string& receivedAt) {
    auto orNull = [](const auto& v) -> Value {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, std::string>) return *v;
        else return std::int64_t{*v};
    };
    return c
        .Query("INSERT INTO uploads (received_at, filename, project_id, filetype, size, sha256, content) "
               "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
               {receivedAt, orNull(u.filename), orNull(u.projectId), orNull(u.filetype),
                static_cast<std::int64_t>(u.content.size()), u.sha256, Blob{u.content}})
        .at(0)
        .Int(0);
}

}  // namespace qmserver
