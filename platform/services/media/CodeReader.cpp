#include "platform/services/media/MediaKit.h"

#include <opencv2/core.hpp>
#include <opencv2/wechat_qrcode.hpp>

#include "platform/services/render/Picture.h"
#include "platform/services/media/VisionImpl.h"

namespace platform {

namespace {

std::optional<std::string> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> media::DecodeCode(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return Fail(error, "empty file");
    auto picture = media::Host().decodePicture(bytes, nullptr);
    if (!picture) return Fail(error, "not a picture");
    try {
        cv::Mat gray = vision::GrayOfPicture(*picture);
        // The plain QR detector of the system's OpenCV is built without its
        // decoder; this one brings its own (no models: classic detection).
        cv::wechat_qrcode::WeChatQRCode reader;
        std::vector<std::string> texts = reader.detectAndDecode(gray);
        for (auto& text : texts)
            if (!text.empty()) return std::move(text);
        return Fail(error, "no code found");
    } catch (const cv::Exception& e) {
        return Fail(error, std::string("cannot read the picture: ") + e.what());
    }
}

}  // namespace platform
