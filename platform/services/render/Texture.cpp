#include "platform/services/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>
#include <functional>
#include <future>


#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/services/render/Picture.h"
#include "platform/services/render/SdlSupport.h"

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
    source_.reset();
    jobs_.clear();
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{});
    Apply();
}

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<Color32> pixels;
    std::string error;
};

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

// Box-filters one level down, weighting colours by alpha so that transparent
// pixels do not darken the edges.
void Shrink(const std::vector<Color32>& src, int w, int h, std::vector<Color32>& dst, int& dw, int& dh) {
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.assign(static_cast<size_t>(dw) * dh, Color32{});
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            unsigned r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int yy = 0; yy < 2; ++yy)
                for (int xx = 0; xx < 2; ++xx) {
                    int sx = std::min(w - 1, x * 2 + xx), sy = std::min(h - 1, y * 2 + yy);
                    const Color32& p = src[static_cast<size_t>(sy) * w + sx];
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                    ++n;
                }
            Color32& o = dst[static_cast<size_t>(y) * dw + x];
            if (a > 0) {
                o.r = static_cast<uint8_t>(r / a);
                o.g = static_cast<uint8_t>(g / a);
                o.b = static_cast<uint8_t>(b / a);
            }
            o.a = static_cast<uint8_t>(a / n);
        }
}

// Levels stop at 8 or when the picture is down to a few pixels.
int ClampedLevel(int w, int h, int level) {
    level = std::clamp(level, 0, 8);
    int k = 0;
    while (k < level && !(w <= 2 && h <= 2)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++k;
    }
    return k;
}

// The level made from full-size pixels (moved in, so the full size goes as soon as it can).
Texture2D::Level Shrunk(std::vector<Color32> full, int w, int h, int level) {
    Texture2D::Level out;
    out.level = level;
    for (int k = 0; k < level; ++k) {
        std::vector<Color32> next;
        int dw, dh;
        Shrink(full, w, h, next, dw, dh);
        full = std::move(next);
        w = dw;
        h = dh;
    }
    out.width = w;
    out.height = h;
    out.pixels = std::move(full);
    return out;
}

// Main thread or worker: every check on the bytes first, then straight into our
// own buffer, where one blit converts any format (palettes too) to 8-bit RGBA.
Decoded Decode(std::span<const uint8_t> bytes) {
    Decoded out;
    auto fail = [&out](std::string why) {
        out.error = std::move(why);
        out.pixels.clear();
        return std::move(out);
    };
    if (bytes.empty()) return fail("no image data");
    // Only the two formats pictures come in: the image library would otherwise
    // guess among all of its decoders for bytes from outside.
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0;
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) return fail("not a PNG or JPEG image");
    if (png && !PngChunksFit(bytes)) return fail("damaged PNG image: a chunk runs past the end of the file");
    // A small file can claim a picture of gigabytes; no content picture comes near.
    const uint32_t maxSide = Texture2D::kMaxPictureSide;
    if (auto size = ClaimedSize(bytes, png); size && (size->first > maxSide || size->second > maxSide))
        return fail("picture of " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                    " pixels is larger than " + std::to_string(maxSide) + " x " + std::to_string(maxSide));
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("image too large");
    // The image libraries set themselves up on first use: once, before any two
    // threads decode at the same time; the worker threads let SDL's per-thread
    // error texts go as they end.
    static const bool imageLibrariesReady = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        Workers::AtThreadEnd(PictureThreadEnds);
        return true;
    }();
    (void)imageLibrariesReady;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (rw) {
        loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!loaded) return fail(std::string("not a readable image: ") + IMG_GetError());
    out.width = loaded->w;
    out.height = loaded->h;
    out.pixels = std::vector<Color32>(static_cast<size_t>(out.width) * out.height);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(out.pixels.data(), out.width, out.height, 32, out.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    bool ok = target && SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE) == 0 &&
              SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
    std::string why = ok ? "" : std::string("cannot convert image: ") + SDL_GetError();
    if (target) SDL_FreeSurface(target);
    SDL_FreeSurface(loaded);
    if (!ok) return fail(why);
    return out;
}

// The picture's size, when its header gives it and every check a decode makes
// before decoding passes; otherwise none, and the caller decodes at once for
// the reason.
bool ReadSize(std::span<const uint8_t> b, int& w, int& h) {
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = b.size() >= sizeof kPng && std::memcmp(b.data(), kPng, sizeof kPng) == 0;
    const bool jpeg = b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    if ((!png && !jpeg) || (png && !PngChunksFit(b)) || b.size() > static_cast<size_t>(INT32_MAX)) return false;
    auto size = ClaimedSize(b, png);
    if (!size || size->first == 0 || size->second == 0 || size->first > Texture2D::kMaxPictureSide ||
        size->second > Texture2D::kMaxPictureSide)
        return false;
    w = static_cast<int>(size->first);
    h = static_cast<int>(size->second);
    return true;
}

// Pictures that decode from their file's bytes (main thread only).
std::vector<std::weak_ptr<const Texture2D>>& OnDemand() {
    static std::vector<std::weak_ptr<const Texture2D>> pictures;
    return pictures;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, std::string* error) {
    Decoded d = Decode(bytes);
    if (!d.error.empty()) {
        if (error) *error = std::move(d.error);
        return std::nullopt;
    }
    return Picture{d.width, d.height, std::move(d.pixels)};
}

std::optional<Picture> LoadPicture(const std::string& path, std::string* error) {
    auto bytes = Files::ReadAllBytes(path, error);
    if (!bytes) return std::nullopt;
    return DecodePicture(*bytes, error);
}

void PictureThreadEnds() { SDL_TLSCleanup(); }

// A size being made on a worker; the full size comes back too when asked.
struct Texture2D::LevelJob {
    struct Result {
        Level level;
        std::vector<Color32> full;
        std::string error;
    };
    int level = 0;
    uint64_t asked = 0;  // clock_ when a renderer last asked for it
    std::future<Result> result;
    bool done() const { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    Decoded d = Decode(bytes);
    if (!d.error.empty()) {
        if (error) *error = d.error;
        return false;
    }
    source_.reset();
    jobs_.clear();
    width_ = d.width;
    height_ = d.height;
    pixels_ = std::move(d.pixels);
    Apply();
    return true;
}

std::shared_ptr<Texture2D> Texture2D::DecodeLater(std::vector<uint8_t> bytes, std::string name, std::string* error) {
    auto t = std::make_shared<Texture2D>();
    t->name_ = std::move(name);
    int w = 0, h = 0;
    if (!ReadSize(bytes, w, h)) {
        if (!t->LoadImage(bytes, error)) return nullptr;
        return t;
    }
    t->width_ = w;
    t->height_ = h;
    t->source_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // Pruned as it grows too: without frames (a headless program that never
    // draws) nothing else would drop the pictures already gone.
    auto& followed = OnDemand();
    static size_t pruneAt = 64;
    if (followed.size() >= pruneAt) {
        std::erase_if(followed, [](const std::weak_ptr<const Texture2D>& w) { return w.expired(); });
        pruneAt = std::max<size_t>(64, followed.size() * 2);
    }
    followed.push_back(t);
    return t;
}

size_t Texture2D::picturesFollowed() { return OnDemand().size(); }

bool Texture2D::ready() const {
    return std::none_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return !j->done(); });
}

int Texture2D::ClampLevel(int level) const { return ClampedLevel(width_, height_, level); }

void Texture2D::CompleteNow() const {
    Decoded r = Decode(*source_);
    if (r.error.empty() && r.width == width_ && r.height == height_) {
        pixels_ = std::move(r.pixels);
        return;
    }
    // The header promised a picture the data does not hold: transparent, said once.
    Debug::LogError("Texture: cannot decode the picture " + name_ + ": " +
                    (r.error.empty() ? "its size differs from its header" : r.error));
    source_.reset();
    jobs_.clear();
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{});
    ++version_;
}

std::shared_ptr<const Texture2D::Level> Texture2D::LevelFrom(const std::vector<Color32>& full, int level) const {
    return std::make_shared<const Level>(Shrunk(full, width_, height_, level));
}

std::shared_ptr<const Texture2D::Level> Texture2D::MakeLevel(int level, bool wait) const {
    level = ClampLevel(level);
    if (!source_ || !pixels_.empty()) {
        Complete();
        return LevelFrom(pixels_, level);
    }
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [level](const auto& j) { return j->level == level; });
    if (it == jobs_.end()) {
        // Another size handed over moments ago: the picture is being zoomed, so
        // the full size is kept for the next sizes (let go once it is not read).
        const bool keepFull = lastLevel_ >= 0 && lastLevel_ != level && clock_ - lastLevelMade_ <= kKeepUnreadFrames;
        auto job = std::make_shared<LevelJob>();
        job->level = level;
        const int w = width_, h = height_;
        job->result = Workers::Submit([bytes = source_, w, h, level, keepFull] {
            LevelJob::Result r;
            Decoded d = Decode(*bytes);
            if (!d.error.empty() || d.width != w || d.height != h) {
                r.error = d.error.empty() ? "its size differs from its header" : d.error;
                return r;
            }
            if (keepFull) r.full = d.pixels;
            r.level = Shrunk(std::move(d.pixels), w, h, level);
            return r;
        });
        it = jobs_.insert(jobs_.end(), std::move(job));
    }
    (*it)->asked = clock_;
    if (!wait && !(*it)->done()) return nullptr;
    LevelJob::Result r = (*it)->result.get();
    jobs_.erase(it);
    if (!r.error.empty()) {
        // The header promised a picture the data does not hold: transparent, said once.
        Debug::LogError("Texture: cannot decode the picture " + name_ + ": " + r.error);
        source_.reset();
        jobs_.clear();
        pixels_.assign(static_cast<size_t>(width_) * height_, Color32{});
        ++version_;
        return LevelFrom(pixels_, level);
    }
    lastLevel_ = level;
    lastLevelMade_ = clock_;
    if (!r.full.empty()) {
        pixels_ = std::move(r.full);
        lastRead_ = clock_;
    }
    return std::make_shared<const Level>(std::move(r.level));
}

void Texture2D::CompleteAllDecodes() {
    for (auto& w : OnDemand())
        if (auto t = w.lock())
            for (auto& j : t->jobs_) j->result.wait();
}

int Texture2D::pendingDecodes() {
    int n = 0;
    for (auto& w : OnDemand())
        if (auto t = w.lock())
            for (auto& j : t->jobs_)
                // One made but not taken counts while a renderer still asks for it.
                if (!j->done() || clock_ - j->asked <= 2) ++n;
    return n;
}

void Texture2D::ReleasePixels() const {
    if (!source_ || pixels_.empty()) return;
    std::vector<Color32>().swap(pixels_);
}

void Texture2D::ReleaseUnreadPixels() {
    ++clock_;
    std::erase_if(OnDemand(), [](const std::weak_ptr<const Texture2D>& w) {
        auto t = w.lock();
        if (!t || !t->source_) return true;
        if (!t->pixels_.empty() && clock_ - t->lastRead_ > kKeepUnreadFrames) t->ReleasePixels();
        std::erase_if(t->jobs_, [](const auto& j) { return j->done() && clock_ - j->asked > kKeepUnreadFrames; });
        return false;
    });
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    Complete();
    if (width_ <= 0 || height_ <= 0) return {};
    return sdl::EncodePNG(pixels_.data(), width_, height_);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    Complete();
    if (pixels_.empty()) return {};
    // Out-of-range reads clamp, as sampling at an edge would.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[Index(x, y)];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    Own();
    if (InRange(x, y)) pixels_[Index(x, y)] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::FromColor(c)); }

std::vector<Color32> Texture2D::GetPixels32() const {
    Complete();
    std::vector<Color32> out(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels_[Index(0, y)], width_, &out[static_cast<size_t>(y) * width_]);
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    Own();
    if (pixels.size() != pixels_.size()) return false;
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels[static_cast<size_t>(y) * width_], width_, &pixels_[Index(0, y)]);
    return true;
}

void Texture2D::Fill(Color32 c) {
    Own();
    std::fill(pixels_.begin(), pixels_.end(), c);
}

}  // namespace platform
