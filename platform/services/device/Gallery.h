#pragma once

#include <optional>
#include <string>

namespace platform {

// The user's picture albums: folders below the pictures folder.
struct Gallery {
    // $XDG_PICTURES_DIR when set, else ~/Pictures; empty when neither is known.
    static std::string PicturesFolder();
    // Copies an existing image into the album's folder (made when missing) under
    // the name made from pattern, whose "{0}" is filled with a value unique in
    // the album; an earlier picture is never replaced. The album and the filled
    // name must be plain file names. The new file's path, or none with the
    // reason in error.
    static std::optional<std::string> SaveImageToGallery(const std::string& existingFile, const std::string& album,
                                                         const std::string& pattern, std::string* error = nullptr);
};

}  // namespace platform
