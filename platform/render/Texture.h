#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Object.h"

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
    // A texture of the picture's size whose pixels are decoded on a worker
    // thread; until then it is pending and renderers draw a placeholder. Any
    // read of its pixels waits for them. When the size cannot be read from the
    // header the bytes are decoded at once (none, with the reason, on failure).
    static std::shared_ptr<Texture2D> DecodeLater(std::vector<uint8_t> bytes, std::string name,
                                                  std::string* error = nullptr);
    // The pixels are here (never false for a texture that was not decoded later).
    bool ready() const;
    // Finished decodes move into their textures (without waiting); or every
    // pending decode is waited for, for runs that must draw the same each time.
    static void AdoptFinishedDecodes();
    static void CompleteAllDecodes();
    static int pendingDecodes();
    // A picture decoded from a file's bytes may let go of its pixels once a
    // renderer holds its own copy at the size drawn; a later read decodes them
    // again from the bytes. Any change to the pixels ends that.
    void ReleasePixels() const;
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
        Complete();
        source_.reset();
        return pixels_.data();
    }

    struct Decoding;

private:
    // Waits for a pending decode and takes its pixels.
    void Complete() const {
        if (decoding_ || (source_ && pixels_.empty())) CompleteNow();
    }
    void CompleteNow() const;

    size_t Index(int x, int y) const { return static_cast<size_t>(height_ - 1 - y) * width_ + x; }
    bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    mutable std::vector<Color32> pixels_;
    mutable uint64_t version_ = 1;
    mutable std::shared_ptr<Decoding> decoding_;
    std::shared_ptr<const std::vector<uint8_t>> source_;  // the file's bytes, while they match
};

}  // namespace platform
