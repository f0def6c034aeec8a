// PNG and JPEG pictures as the guide loads them: a content sprite or texture.
#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/services/render/Sprite.h"
#include "platform/services/render/Texture.h"
#include "platform/services/resources/Resources.h"

using namespace platform;

// Decodes the same bytes twice, from a scratch file as a texture and then from memory as a sprite;
// once the first succeeds, the second must too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::span<const uint8_t> bytes(data, size);
    // From a file, through the reader every program uses.
    const std::string path = fuzz::ScratchDir() + "/picture.png";
    fuzz::Check(Files::WriteAllBytes(path, data, size), "the input is written");
    std::string error;
    auto texture = Texture2D::LoadFromFile(path, &error);
    if (!texture) {
        fuzz::Check(!error.empty(), "a picture that does not load says why");
        fuzz::Check(error.find(path) != std::string::npos, "and names its file");
        return 0;
    }
    fuzz::Check(texture->width() > 0 && texture->height() > 0, "a loaded picture has pixels");
    auto pixels = texture->GetPixels32();
    // The cast makes the product a size_t rather than an int. A 3 by 2 picture must give 6 pixels.
    fuzz::Check(pixels.size() == static_cast<size_t>(texture->width()) * texture->height(), "every pixel is there");
    // The file was named .png and this call says .jpg, whatever the bytes are, so decoding must
    // not depend on the extension.
    auto sprite = Resources::KindOf<Sprite>()->decode(bytes, "fuzz", ".jpg", &error);
    fuzz::Check(sprite != nullptr, "a picture that loads as a texture loads as a sprite");
    return 0;
}
