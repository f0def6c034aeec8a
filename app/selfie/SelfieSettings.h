#pragma once

#include <string>
#include <vector>

namespace app {

// The deployment settings the selfie uses, from the content's "settings.json".
struct SelfieSettings {
    // The photo album, and the base of the capture file's name.
    std::string galleryAlbumName = "AR Album";
    // The program (and leading arguments) that shares a file; empty = no sharing.
    std::vector<std::string> shareCommand;

    template <class F> void Fields(F& f) {
        f("galleryAlbumName", galleryAlbumName);
        f("shareCommand", shareCommand);
    }

    // Reads "settings.json" in the content folder; the defaults, with the reason
    // in the log, when it is missing or unreadable.
    static SelfieSettings Load(const std::string& contentFolder);
};

}  // namespace app
