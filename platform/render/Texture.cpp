#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/Files.h"
#include "platform/render/SdlSupport.h"

namespace platform {

Color32 Color32::FromColor(Color c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

namespace {
// Every chunk up to the end marker lies within the bytes. The decoder would
// otherwise skip through a chunk that claims more than the file holds for a very
// long time (a few hundred bytes can hold it for minutes).
bool PngChunksFit(std::span<const uint8_t> b) {
    size_t pos = 8;
    while (b.size() - pos >= 12) {
        const uint8_t* h = b.data() + pos;
        uint32_t length = (uint32_t(h[0]) << 24) | (uint32_t(h[1]) << 16) | (uint32_t(h[2]) << 8) | uint32_t(h[3]);
        if (length > b.size() - pos - 12) return false;
        if (std::memcmp(h + 4, "IEND", 4) == 0) return true;
        pos += 12 + static_cast<size_t>(length);
    }
    return false;
}

uint32_t BigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The size a picture's header claims, when it can be read without decoding.
std::optional<std::pair<uint32_t, uint32_t>> ClaimedSize(std::span<const uint8_t> b, bool png) {
    if (png) {
        if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
        return std::pair{BigEndian(b.data() + 16, 4), BigEndian(b.data() + 20, 4)};
    }
    // JPEG: the segments up to the first frame header, found as the decoder
    // finds them (stray bytes and fill bytes before a marker are skipped).
    size_t pos = 2;
    for (;;) {
        while (pos < b.size() && b[pos] != 0xFF) ++pos;
        while (pos < b.size() && b[pos] == 0xFF) ++pos;
        if (pos >= b.size()) return std::nullopt;
        const uint8_t marker = b[pos++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no segment
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > b.size()) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (pos + 7 > b.size()) return std::nullopt;
            return std::pair{BigEndian(b.data() + pos + 5, 2), BigEndian(b.data() + pos + 3, 2)};
        }
        pos += BigEndian(b.data() + pos, 2);
    }
}
}  // namespace

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, std::string name) {
    auto t = std::make_shared<Texture2D>();
    t->name_ = std::move(name);
    t->Reinitialize(width, height);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path, std::string* error) {
    auto bytes = Files::ReadAllBytes(path, error);
    if (!bytes) return nullptr;
    auto t = Create(2, 2, Path::GetFileNameWithoutExtension(path));
    std::string why;
    if (!t->LoadImage(*bytes, &why)) {
        if (error) *error = path + ": " + why;
        return nullptr;
    }
    return t;
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{});
    Apply();
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "no image data";
        return false;
    }
    // Only the two formats pictures come in: the image library would otherwise
    // guess among all of its decoders for bytes from outside.
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0;
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        if (error) *error = "not a PNG or JPEG image";
        return false;
    }
    if (png && !PngChunksFit(bytes)) {
        if (error) *error = "damaged PNG image: a chunk runs past the end of the file";
        return false;
    }
    // A small file can claim a picture of gigabytes; no content picture comes near.
    if (auto size = ClaimedSize(bytes, png); size && (size->first > kMaxPictureSide || size->second > kMaxPictureSide)) {
        if (error)
            *error = "picture of " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                     " pixels is larger than " + std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = "image too large";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (rw) {
        loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!loaded) {
        if (error) *error = std::string("not a readable image: ") + IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = std::string("cannot convert image: ") + SDL_GetError();
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(y) * width_], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(width_) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    Apply();
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    if (width_ <= 0 || height_ <= 0) return {};
    return sdl::EncodePNG(pixels_.data(), width_, height_);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (pixels_.empty()) return {};
    // Out-of-range reads clamp, as sampling at an edge would.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[Index(x, y)];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (InRange(x, y)) pixels_[Index(x, y)] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::FromColor(c)); }

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels_[Index(0, y)], width_, &out[static_cast<size_t>(y) * width_]);
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != pixels_.size()) return false;
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels[static_cast<size_t>(y) * width_], width_, &pixels_[Index(0, y)]);
    return true;
}

void Texture2D::Fill(Color32 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

}  // namespace platform
