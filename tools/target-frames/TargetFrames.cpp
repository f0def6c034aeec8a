#include "TargetFrames.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <stdexcept>

namespace targetframes {

namespace {

cv::Mat Picture(const std::string& path) {
    static std::mutex m;
    static std::map<std::string, cv::Mat> cache;
    std::lock_guard lock(m);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    cv::Mat img = cv::imread(path, cv::IMREAD_COLOR);
    if (img.empty()) throw std::runtime_error("cannot read picture '" + path + "'");
    return cache[path] = img;
}

// Shapes and strokes like a gallery wall behind the targets.
cv::Mat Clutter(cv::Size size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    cv::Mat img(size, CV_8UC3, cv::Scalar(150 + 40 * u(rng), 140 + 40 * u(rng), 130 + 40 * u(rng)));
    for (int i = 0; i < 60; ++i) {
        cv::Scalar c(255 * u(rng), 255 * u(rng), 255 * u(rng));
        cv::Point a(int(u(rng) * size.width), int(u(rng) * size.height));
        cv::Point b(int(u(rng) * size.width), int(u(rng) * size.height));
        switch (i % 3) {
            case 0: cv::line(img, a, b, c, 1 + int(u(rng) * 4), cv::LINE_AA); break;
            case 1: cv::circle(img, a, 4 + int(u(rng) * 40), c, u(rng) < 0.5f ? -1 : 2, cv::LINE_AA); break;
            default: cv::rectangle(img, a, a + cv::Point(int(u(rng) * 80), int(u(rng) * 60)), c, -1); break;
        }
    }
    return img;
}

}  // namespace

Rendered Render(const Shot& shot) {
    cv::Size size(shot.width, shot.height);
    cv::Mat img;
    if (shot.background.empty()) {
        img = Clutter(size, shot.seed);
    } else {
        // Fill the frame, cropped, as a camera framing a wall would.
        cv::Mat bg = Picture(shot.background);
        double s = std::max(double(size.width) / bg.cols, double(size.height) / bg.rows);
        cv::Mat scaled;
        cv::resize(bg, scaled, cv::Size(), s, s, cv::INTER_AREA);
        img = scaled(cv::Rect((scaled.cols - size.width) / 2, (scaled.rows - size.height) / 2, size.width, size.height)).clone();
    }
    Rendered out;
    for (const Placement& p : shot.targets) {
        cv::Mat pic = Picture(p.picture);
        float longer = p.size * size.height;
        float w = longer * pic.cols / std::max(pic.cols, pic.rows);
        float h = longer * pic.rows / std::max(pic.cols, pic.rows);
        // Corners in 3D about the centre, turned, then seen through a pinhole at
        // twice the picture's size (so an untilted picture keeps its size).
        const float d2r = float(CV_PI / 180);
        float ax = p.tiltX * d2r, ay = p.tiltY * d2r, az = p.roll * d2r;
        float dist = 2 * longer;
        std::vector<cv::Point2f> dst, src = {{0, 0}, {float(pic.cols), 0}, {float(pic.cols), float(pic.rows)}, {0, float(pic.rows)}};
        cv::Point2f centre(p.centreX * size.width, p.centreY * size.height);
        for (auto c : std::vector<cv::Point2f>{{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}) {
            float x1 = c.x * std::cos(az) - c.y * std::sin(az), y1 = c.x * std::sin(az) + c.y * std::cos(az);
            float y2 = y1 * std::cos(ax), z2 = -y1 * std::sin(ax);  // the top edge (y < 0) goes away
            float x3 = x1 * std::cos(ay), z3 = z2 * std::cos(ay) + x1 * std::sin(ay);
            float k = dist / (dist + z3);
            dst.push_back(centre + cv::Point2f(x3 * k, y2 * k));
        }
        cv::Mat hmat = cv::getPerspectiveTransform(src, dst);
        cv::Mat warped, mask;
        cv::warpPerspective(pic, warped, hmat, size, cv::INTER_LINEAR);
        cv::warpPerspective(cv::Mat(pic.size(), CV_8U, cv::Scalar(255)), mask, hmat, size, cv::INTER_NEAREST);
        warped.copyTo(img, mask);
        if (p.cover > 0) {
            // A hand over the right part of the picture.
            float t = 1 - p.cover;
            std::vector<cv::Point> hand = {dst[0] + (dst[1] - dst[0]) * t, dst[1] + (dst[1] - dst[0]) * 0.15f,
                                           dst[2] + (dst[2] - dst[3]) * 0.15f, dst[3] + (dst[2] - dst[3]) * t};
            cv::fillConvexPoly(img, hand, cv::Scalar(120, 150, 205), cv::LINE_AA);
        }
        platform::Outline o;
        for (int i = 0; i < 4; ++i) o[i] = {dst[i].x, dst[i].y};
        out.outlines.push_back(o);
    }
    if (shot.light != 1) img.convertTo(img, -1, shot.light, 0);
    if (shot.blur > 0) cv::GaussianBlur(img, img, cv::Size(0, 0), shot.blur);
    if (shot.noise > 0) {
        cv::Mat n(size, CV_16SC3);
        cv::theRNG().state = shot.seed * 2654435761u + 1;
        cv::randn(n, 0, shot.noise);
        cv::Mat wide;
        img.convertTo(wide, CV_16SC3);
        wide += n;
        wide.convertTo(img, CV_8UC3);
    }
    cv::Mat rgb;
    cv::cvtColor(img, rgb, cv::COLOR_BGR2RGB);
    out.frame.width = size.width;
    out.frame.height = size.height;
    out.frame.rgb.assign(rgb.data, rgb.data + rgb.total() * 3);
    return out;
}

bool WriteImage(const platform::CameraFrame& frame, const std::string& path, std::string* error) {
    cv::Mat rgb(frame.height, frame.width, CV_8UC3, const_cast<uint8_t*>(frame.rgb.data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    try {
        // JPEG at a camera's usual quality keeps sequences small.
        if (cv::imwrite(path, bgr, {cv::IMWRITE_JPEG_QUALITY, 85})) return true;
    } catch (const cv::Exception& e) {
        if (error) *error = e.what();
        return false;
    }
    if (error) *error = "cannot write '" + path + "'";
    return false;
}

bool WriteY4mFrame(const platform::CameraFrame& frame, int fps, bool first, std::FILE* out) {
    const int w = frame.width & ~1, h = frame.height & ~1;
    if (w <= 0 || h <= 0 || frame.rgb.size() < size_t(frame.width) * size_t(frame.height) * 3) return false;
    if (first && std::fprintf(out, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C420jpeg\n", w, h, fps) < 0) return false;
    std::vector<uint8_t> y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size());
    auto at = [&](int x, int yy) { return &frame.rgb[(size_t(yy) * frame.width + x) * 3]; };
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = at(x, yy);
            y[size_t(yy) * w + x] = uint8_t((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16);
        }
    for (int yy = 0; yy < h; yy += 2)
        for (int x = 0; x < w; x += 2) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = at(x + (k & 1), yy + (k >> 1));
                r += p[0], g += p[1], b += p[2];
            }
            r /= 4, g /= 4, b /= 4;
            const size_t i = size_t(yy / 2) * (w / 2) + x / 2;
            u[i] = uint8_t(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
            v[i] = uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
        }
    return std::fputs("FRAME\n", out) >= 0 && std::fwrite(y.data(), 1, y.size(), out) == y.size() &&
           std::fwrite(u.data(), 1, u.size(), out) == u.size() && std::fwrite(v.data(), 1, v.size(), out) == v.size();
}

}  // namespace targetframes
