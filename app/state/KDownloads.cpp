/*
 * Turns download entries into plain text, the list delegating to each entry; an empty list yields
 * just its heading.
 */
#include "app/state/KDownloads.h"

namespace app {

std::string KDownload::ToString() const {
    return "Name: " + filename + " Path: " + filepath + " Type: " + filetype + " ID " + std::to_string(project_id);
}

std::string KDownloads::ToString() const {
    std::string out = "Downloads -------------\n";
    for (const auto& d : data) out += "\t" + d.ToString();
    return out;
}

}  // namespace app
