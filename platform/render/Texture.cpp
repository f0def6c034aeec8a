#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/render/SdlSupport.h"

namespace platform {

Color32 Color32::FromColor(Color c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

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
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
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
