#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One entry of the content download list, as the content server's manifest gives it.
struct KDownload {
    std::string filename;
    std::string filepath;
    std::string filetype;
    int32_t project_id = 0;
    bool downloaded = false;
    std::string local_filepath;  // "null" once the local copy has been deleted
    std::string updated_at;
    int64_t size = 0;  // bytes as the server lists them; 0 when it did not say

    std::string ToString() const;

    template <class F> void Fields(F& f) {
        f("filename", filename);
        f("filepath", filepath);
        f("filetype", filetype);
        f("project_id", project_id);
        f("downloaded", downloaded);
        f("local_filepath", local_filepath);
        f("updated_at", updated_at);
        f("size", size);
    }
};

struct KDownloads {
    std::vector<KDownload> data;

    std::string ToString() const;

    template <class F> void Fields(F& f) { f("data", data); }
};

}  // namespace app
