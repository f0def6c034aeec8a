#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

// A typeface from TrueType files: a regular face and, when there is one, a
// bold face (otherwise bold is drawn by thickening the regular one). Italic is
// slanted from the upright faces. Fonts are assets, held by shared_ptr.
class Font : public Object {
public:
    // Loads a .ttf/.otf file; a bold face beside it named "<name>-Bold<ext>" is
    // picked up too. None (with the reason) when the file is missing or not a font.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Font> LoadFaces(const std::string& regularPath, const std::string& boldPath,
                                           std::string* error = nullptr);
    // DejaVu Sans from the content folder's "Fonts/"; loaded once. None (logged
    // once) when the content folder has no fonts.
    static std::shared_ptr<Font> Default();

    const std::string& name() const override { return name_; }
    bool hasBoldFace() const { return !bold_.empty(); }

    // The font files' bytes, for the glyph cache.
    const std::vector<uint8_t>& faceData(bool bold) const { return bold && hasBoldFace() ? bold_ : regular_; }

private:
    std::string name_;
    std::vector<uint8_t> regular_;
    std::vector<uint8_t> bold_;
};

}  // namespace platform
