/*
 * Turns the parts of an upload form into one database row: ParseUpload checks the parts and takes
 * the file out of them, and StoreUpload writes the result. UploadRequestHash has to run before
 * ParseUpload on the same parts, since afterwards the file's part has no file and would be hashed
 * by its `content` instead.
 */
#include "tools/server/UploadStore.h"

#include "tools/server/ContentIndex.h"
#include "tools/server/Text.h"

namespace qmserver {

std::string UploadRequestHash(const std::map<std::string, FormPart>& parts) {
    // Each part by its name, file name and its bytes' hash, in name order.
    platform::Sha256 all;
    // The lengths keep neighbours apart: name "ab" with file name "c" gives 2:ab1:c, "a" with "bc"
    // gives 1:a2:bc.
    for (const auto& [name, part] : parts)
        all.Add(std::to_string(name.size()) + ":" + name + std::to_string(part.filename.size()) + ":" + part.filename +
                (part.file ? std::to_string(part.file->size()) + ":" + part.sha256
                           : std::to_string(part.content.size()) + ":" + Sha256Hex(part.content)));
    return all.Hex();
}

Upload ParseUpload(std::map<std::string, FormPart>& parts, const Limits& limits) {
    auto file = parts.find("data_file");
    if (file == parts.end()) throw Rejection(400, "the form has no \"data_file\"");
    // Not a Rejection: the form's reader has to send this part to disk, so the client is not at
    // fault.
    if (!file->second.file) throw std::logic_error("the upload's file was not read to disk");
    Upload u;
    u.file = std::move(file->second.file);
    u.sha256 = file->second.sha256;
    // A missing part is allowed and ends as NULL in the row.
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
    // The descriptor is only lent: `u` keeps the file open until the insert returns.
    return c.InsertWithFile("uploads", {"received_at", "filename", "project_id", "filetype", "size", "sha256"},
                            {receivedAt, orNull(u.filename), orNull(u.projectId), orNull(u.filetype),
                             static_cast<std::int64_t>(u.file->size()), u.sha256},
                            "content", FileBytes{u.file->fd(), u.file->size()});
}

}  // namespace qmserver
