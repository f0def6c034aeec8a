#include <opencv2/imgproc.hpp>

#include "platform/services/render/Picture.h"
#include "platform/services/media/VisionImpl.h"

namespace platform::vision {

FramePtr FrameOfPicture(const Picture& picture, int64_t index) {
    auto f = std::make_shared<CameraFrame>();
    f->width = picture.width;
    f->height = picture.height;
    f->index = index;
    f->rgb.resize(size_t(f->width) * size_t(f->height) * 3);
    cv::Mat rgba(f->height, f->width, CV_8UC4, const_cast<Color32*>(picture.pixels.data()));
    cv::Mat rgb(f->height, f->width, CV_8UC3, f->rgb.data());
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    return f;
}

cv::Mat GrayOfPicture(const Picture& picture) {
    // The weights and the rounding down of the PNG library's own conversion, which
    // target pictures were read with before: their features stay as they were.
    constexpr uint32_t kRed = 9797, kGreen = 19234, kBlue = 32768 - kRed - kGreen;
    cv::Mat gray(picture.height, picture.width, CV_8UC1);
    const Color32* p = picture.pixels.data();
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = gray.ptr<uint8_t>(y);
        for (int x = 0; x < picture.width; ++x, ++p)
            row[x] = static_cast<uint8_t>((kRed * p->r + kGreen * p->g + kBlue * p->b) >> 15);
    }
    return gray;
}

}  // namespace platform::vision
