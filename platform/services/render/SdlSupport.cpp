#include "platform/services/render/SdlSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace platform::sdl {

namespace {


size_t WriteToVector(SDL_RWops* rw, const void* data, size_t size, size_t num) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size * num);
    return num;
}
Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int CloseSink(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool g_video = false;
bool g_fonts = false;

}  // namespace

std::vector<uint8_t> EncodePNG(const Color32* pixels, int width, int height) {
    std::vector<uint8_t> out;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color32*>(pixels), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return out;
    }
    rw->size = NoSize;
    rw->seek = NoSeek;
    rw->read = NoRead;
    rw->write = WriteToVector;
    rw->close = CloseSink;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    if (IMG_SavePNG_RW(s, rw, 1) != 0) out.clear();
    SDL_FreeSurface(s);
    return out;
}

bool InitVideo(std::string* error) {
    if (g_video) return true;
    // Touches are read as touches; SDL must not turn them into mouse events
    // (the runtime does that itself) nor the mouse into touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a window
    // run then asks for a display instead of running unseen (unless the driver
    // was chosen on purpose).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string d = driver ? driver : "";
    if ((d == "offscreen" || d == "dummy") && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) *error = "no display";
        return false;
    }
    g_video = true;
    return true;
}

bool videoReady() { return g_video; }

bool InitFonts(std::string* error) {
    if (g_fonts) return true;
    if (TTF_Init() != 0) {
        if (error) *error = TTF_GetError();
        return false;
    }
    g_fonts = true;
    return true;
}

}  // namespace platform::sdl
