#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"

namespace platform {

// One pixel as stored: 8 bits per channel, in r, g, b, a byte order.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    static Color32 FromColor(Color c);
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    bool operator==(const Color32&) const = default;
};

enum class FilterMode { Point, Bilinear };

// Pixels in memory that any renderer can draw. Textures, sprites, fonts and
// materials are assets: shared by the objects that use them and freed with the
// last of them, so they are held as std::shared_ptr rather than Ref.
class Texture : public Object {
public:
    const std::string& name() const override { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;

protected:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
};

// An image texture. Pixel coordinates have their origin at the bottom-left
// corner (y up), like screen positions; rows are kept top-down in memory for
// upload. Changes made with SetPixel/SetPixels32 show after Apply().
class Texture2D : public Texture {
public:
    // A texture of the given size, every pixel transparent black.
    static std::shared_ptr<Texture2D> Create(int width, int height, std::string name = "");
    // Reads and decodes a PNG or JPEG file; none (with the reason in error) when
    // the file is missing or not an image. The name is the file name without extension.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path, std::string* error = nullptr);

    // Pictures larger than this on either side are refused before decoding.
    static constexpr uint32_t kMaxPictureSide = 8192;

    // Decodes PNG or JPEG bytes into this texture, resizing it to the image.
    // False, leaving the texture as it was, when the bytes are not an image.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // A texture of the picture's size whose pixels stay in the file's bytes until
    // they are needed: renderers ask for the size they draw (MakeLevel), made on a
    // worker thread, and any read of the full pixels decodes them then. When the
    // size cannot be read from the header the bytes are decoded at once (none,
    // with the reason, on failure).
    static std::shared_ptr<Texture2D> DecodeLater(std::vector<uint8_t> bytes, std::string name,
                                                  std::string* error = nullptr);
    // No picture of it is being made (always true for a texture not decoded later).
    bool ready() const;
    // Every picture being made is waited for, for runs that must draw the same
    // each time; and how many are being made (or made and not yet taken).
    static void CompleteAllDecodes();
    static int pendingDecodes();
    // How many pictures from files are followed for the above (gone ones included until pruned).
    static size_t picturesFollowed();

    // The picture shrunk `level` times by halves (each pixel the alpha-weighted
    // mean of four), rows top-down; levels stop at 8 or at 2 x 2 pixels. From a
    // file's bytes it is made on a worker thread and handed over once: none
    // until then, unless `wait`; the full size is not kept unless the picture is
    // drawn at changing sizes. Any other texture makes it from its pixels at once.
    struct Level {
        int level = 0;
        int width = 0, height = 0;
        std::vector<Color32> pixels;
    };
    std::shared_ptr<const Level> MakeLevel(int level, bool wait) const;
    // The level MakeLevel makes for `level`, after the limits.
    int ClampLevel(int level) const;
    // Pixels come from a file's bytes, on demand.
    bool decodesOnDemand() const { return source_ != nullptr; }
    // A picture decoded from a file's bytes may let go of its full-size pixels;
    // a later read decodes them again from the bytes. Any change to the pixels ends that.
    void ReleasePixels() const;
    // Once a frame (the render system): full-size pixels of pictures from files
    // that nothing read for a while are let go, and sizes made that no renderer took.
    static void ReleaseUnreadPixels();
    static constexpr uint64_t kKeepUnreadFrames = 90;
    // Whether the full-size pixels are in memory now.
    bool holdsPixels() const { return !pixels_.empty(); }
    // The pixels as a PNG file; empty on failure.
    std::vector<uint8_t> EncodeToPNG() const;

    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);
    // All pixels, rows bottom-up (row 0 is the bottom row).
    std::vector<Color32> GetPixels32() const;
    // Needs width * height pixels, rows bottom-up; false otherwise.
    bool SetPixels32(std::span<const Color32> pixels);
    // New size; the content becomes transparent black.
    void Reinitialize(int width, int height);
    // Fills with one colour.
    void Fill(Color32 c);

    // Publishes the pixel changes to the renderers.
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

    // Rows top-down, width * height pixels: what a renderer uploads.
    const Color32* topDownPixels() const {
        Complete();
        return pixels_.data();
    }
    Color32* mutableTopDownPixels() {
        Own();
        return pixels_.data();
    }

    struct LevelJob;

private:
    // Decodes the full-size pixels from the file's bytes when they are not here.
    void Complete() const {
        if (source_) {
            lastRead_ = clock_;
            if (pixels_.empty()) CompleteNow();
        }
    }
    void CompleteNow() const;
    // About to change the pixels: they no longer match the file's bytes.
    void Own() {
        Complete();
        source_.reset();
        jobs_.clear();
    }
    std::shared_ptr<const Level> LevelFrom(const std::vector<Color32>& full, int level) const;

    size_t Index(int x, int y) const { return static_cast<size_t>(height_ - 1 - y) * width_ + x; }
    bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    mutable std::vector<Color32> pixels_;
    mutable uint64_t version_ = 1;
    mutable std::shared_ptr<const std::vector<uint8_t>> source_;  // the file's bytes, while they match
    mutable std::vector<std::shared_ptr<LevelJob>> jobs_;  // sizes being made on workers
    mutable uint64_t lastRead_ = 0;                       // clock_ at the last read of the full size
    mutable uint64_t lastLevelMade_ = 0;                  // clock_ and level of the last size handed over
    mutable int lastLevel_ = -1;
    static inline uint64_t clock_ = 1;                    // frames, for letting go of what is not read
};

}  // namespace platform
