/*
 * Draws artificial camera frames of target pictures in a scene, for which the place of each
 * picture is known exactly, and writes frames as image files or as a raw video stream. Visit and
 * Negative turn a seed into a list of shots; Render turns one shot into an RGB frame and the
 * outlines of its targets. Source pictures and generated surfaces come through one cache, shared
 * between threads under a lock. Inside, images are in OpenCV's BGR order, and Render swaps the
 * channels only at the end.
 */
#include "TargetFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <stdexcept>

#include "platform/core/Files.h"

namespace targetframes {

namespace {

// Woven, grained and printed surfaces a gallery has besides its pictures.
cv::Mat Texture(int which) {
    constexpr int side = 600;
    // The number picks the kind by its remainder and also seeds the generator, so 0 and 4 are both
    // weaves but with different thread colours.
    std::mt19937 rng(uint32_t(9000 + which));
    std::uniform_real_distribution<float> u(0, 1);
    cv::Mat img(side, side, CV_8UC3);
    switch (which % 4) {
        case 0: {  // a weave: over-and-under threads
            cv::Scalar warp(60 + 120 * u(rng), 60 + 120 * u(rng), 60 + 120 * u(rng)), weft(200 * u(rng), 200 * u(rng), 200 * u(rng));
            for (int y = 0; y < side; y += 6)
                for (int x = 0; x < side; x += 6)
                    cv::rectangle(img, cv::Rect(x, y, 6, 6), ((x / 6 + y / 6) % 2) ? warp : weft, -1);
            break;
        }
        case 1: {  // wood or stone grain
            // The noise is drawn at an eighth of the size and enlarged smoothly, so it varies
            // slowly. Added to the sine's phase below, it bends straight stripes into grain.
            cv::Mat n(side / 8, side / 8, CV_32F);
            cv::randu(n, 0, 1);
            cv::resize(n, n, cv::Size(side, side), 0, 0, cv::INTER_CUBIC);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // Shifted and halved, the sine runs from 0 to 1, which keeps each colour below
                    // within a byte.
                    float v = 0.5f + 0.5f * std::sin(float(x) * 0.05f + 12 * n.at<float>(y, x));
                    img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 + 60 * v), uchar(90 + 80 * v), uchar(120 + 100 * v));
                }
            break;
        }
        case 2: {  // printed text, as on a wall label
            img.setTo(cv::Scalar(235, 240, 245));
            for (int line = 0; line < 24; ++line) {
                std::string words;
                for (int k = 0; k < 30; ++k) words += char('a' + int(u(rng) * 26)), words += u(rng) < 0.2f ? " " : "";
                cv::putText(img, words, cv::Point(10, 24 + line * 24), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(30, 30, 30), 1,
                            cv::LINE_AA);
            }
            break;
        }
        default: {  // speckled carpet
            cv::randu(img, cv::Scalar(40, 40, 40), cv::Scalar(200, 160, 140));
            cv::GaussianBlur(img, img, cv::Size(0, 0), 1.5);
            break;
        }
    }
    return img;
}

// Loads a picture once and hands out the cached copy from then on. A cv::Mat shares its pixels
// when copied, so callers must not draw on the result; Render warps or resizes it into images of
// its own.
cv::Mat Picture(const std::string& path) {
    static std::mutex m;
    static std::map<std::string, cv::Mat> cache;
    // Held during loading too, so two threads that want the same picture do not both decode it.
    std::lock_guard lock(m);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    cv::Mat img;
    if (path.rfind("texture:", 0) == 0) {
        // The prefix is 8 characters long, so "texture:5" passes 5 on.
        img = Texture(std::atoi(path.c_str() + 8));
    } else {
        // Through the program's own reader: a FIFO or a device among the targets is refused, never waited on.
        std::string why;
        auto bytes = platform::Files::ReadAllBytes(path, &why);
        // Throwing before the cache is filled means a failed path is tried again at the next call.
        if (!bytes) throw std::runtime_error("cannot read picture '" + path + "': " + why);
        img = cv::imdecode(*bytes, cv::IMREAD_UNCHANGED);
        if (img.empty()) throw std::runtime_error("cannot read picture '" + path + "'");
        if (img.channels() == 1) cv::cvtColor(img, img, cv::COLOR_GRAY2BGR);
        if (img.channels() == 4) {
            // Cut-out artwork, shown on a screen's dark ground.
            cv::Mat flat(img.size(), CV_8UC3);
            for (int y = 0; y < img.rows; ++y)
                for (int x = 0; x < img.cols; ++x) {
                    cv::Vec4b p = img.at<cv::Vec4b>(y, x);
                    // Weighs the picture against the ground by its alpha. With alpha 128, a blue
                    // of 200 over the ground's 48 becomes 200 * 0.502 + 48 * 0.498, about 124.
                    float a = p[3] / 255.0f;
                    flat.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(p[0] * a + 48 * (1 - a)), uchar(p[1] * a + 40 * (1 - a)),
                                                         uchar(p[2] * a + 36 * (1 - a)));
                }
            img = flat;
        }
    }
    return cache[path] = img;
}

// Shapes and strokes like a gallery wall behind the targets.
cv::Mat Clutter(cv::Size size, uint32_t seed) {
    // A generator of its own makes the wall depend on the seed and size alone, whatever was drawn
    // before.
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

// Works in the order light takes: wall, pictures, hand and glare, then brightness, motion, blur,
// noise and JPEG. The order matters, since noise added before the blur would be smoothed away.
// Later targets cover earlier ones. Outlines follow the order of shot.targets, are not rounded,
// and may reach outside the frame.
Rendered Render(const Shot& shot) {
    cv::Size size(shot.width, shot.height);
    cv::Mat img;
    if (shot.background.empty()) {
        img = Clutter(size, shot.seed);
    } else {
        // Fill the frame, cropped, as a camera framing a wall would.
        cv::Mat bg = Picture(shot.background);
        // The larger ratio fills the frame both ways. A 600 x 600 wall for a 640 x 480 frame is
        // scaled by 1.067 to 640 x 640, and 80 rows are cut off at the top and the bottom.
        double s = std::max(double(size.width) / bg.cols, double(size.height) / bg.rows);
        cv::Mat scaled;
        cv::resize(bg, scaled, cv::Size(), s, s, cv::INTER_AREA);
        img = scaled(cv::Rect((scaled.cols - size.width) / 2, (scaled.rows - size.height) / 2, size.width, size.height)).clone();
    }
    Rendered out;
    for (const Placement& p : shot.targets) {
        cv::Mat pic = Picture(p.picture);
        // The size is the longer side as a share of the frame's height. 0.5 of 480 gives 240, so a
        // 300 x 600 picture is drawn 120 wide and 240 high.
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
            // Roll comes first, in the picture's own plane, and the tilts work on the result;
            // another order would give other corners. As y points down, a positive roll turns
            // clockwise.
            float x1 = c.x * std::cos(az) - c.y * std::sin(az), y1 = c.x * std::sin(az) + c.y * std::cos(az);
            float y2 = y1 * std::cos(ax), z2 = -y1 * std::sin(ax);  // the top edge (y < 0) goes away
            float x3 = x1 * std::cos(ay), z3 = z2 * std::cos(ay) + x1 * std::sin(ay);
            // Points farther away shrink towards the centre. A square 240 high, tilted by 60
            // degrees about x, has its top edge 104 behind the centre and drawn at 480 / 584 =
            // 0.82, the bottom edge at 480 / 376 = 1.28. No corner lies farther from the centre
            // than 0.71 of the longer side, so the divisor stays above zero.
            float k = dist / (dist + z3);
            dst.push_back(centre + cv::Point2f(x3 * k, y2 * k));
        }
        cv::Mat hmat = cv::getPerspectiveTransform(src, dst);
        cv::Mat warped, mask;
        cv::warpPerspective(pic, warped, hmat, size, cv::INTER_LINEAR);
        // The warped picture is black outside its edges, so the mask decides which pixels replace
        // the wall. Nearest sampling keeps it at 0 or 255, with nothing between.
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
    if (shot.glare > 0 && !out.outlines.empty()) {
        // A lamp's reflection: a bright, soft-edged patch over a part of the first target.
        const auto& o = out.outlines[0];
        // Mixing two opposite corners puts the patch 40 % across and 60 % down an upright picture,
        // off its centre.
        cv::Point2f c((o[0].x * 3 + o[2].x * 2) / 5, (o[0].y * 2 + o[2].y * 3) / 5);
        float r = 0.2f * std::hypot(o[2].x - o[0].x, o[2].y - o[0].y);
        cv::Mat spot(size, CV_32F, cv::Scalar(0));
        cv::ellipse(spot, c, cv::Size2f(r, r * 0.6f), 30, 0, 360, cv::Scalar(1), -1, cv::LINE_AA);
        cv::GaussianBlur(spot, spot, cv::Size(0, 0), r * 0.25f);
        // Only near the patch: the soft edge is gone three of its blurs away.
        cv::Rect near = cv::Rect(cv::Point(int(c.x - 2 * r), int(c.y - 2 * r)), cv::Point(int(c.x + 2 * r), int(c.y + 2 * r))) &
                        cv::Rect(0, 0, size.width, size.height);
        for (int y = near.y; y < near.y + near.height; ++y)
            for (int x = near.x; x < near.x + near.width; ++x) {
                // At the middle, a glare of 0.7 gives a = 0.91. A value of 100 becomes 9 + 232 +
                // 36 = 277, cut to 255, so detail there is lost altogether and not just paler.
                float a = std::min(1.0f, spot.at<float>(y, x) * shot.glare * 1.3f);
                cv::Vec3b& p = img.at<cv::Vec3b>(y, x);
                for (int k = 0; k < 3; ++k) p[k] = uchar(std::min(255.0f, p[k] * (1 - a) + 255 * a + 40 * a));
            }
    }
    if (shot.light != 1) img.convertTo(img, -1, shot.light, 0);
    if (shot.motion > 1) {
        // Setting the lowest bit makes the kernel's side odd, so that it has a middle pixel: 12
        // becomes 13 and 9 stays.
        int n = int(std::ceil(shot.motion)) | 1;
        cv::Mat k(n, n, CV_32F, cv::Scalar(0));
        float a = shot.motionAngle * float(CV_PI / 180);
        cv::Point2f c(float(n / 2), float(n / 2)), d(std::cos(a) * shot.motion / 2, std::sin(a) * shot.motion / 2);
        cv::line(k, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
        // Dividing by the sum spreads each pixel along the line without changing the brightness.
        k /= cv::sum(k)[0];
        cv::filter2D(img, img, -1, k, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
    }
    if (shot.blur > 0) cv::GaussianBlur(img, img, cv::Size(0, 0), shot.blur);
    if (shot.noise > 0) {
        // Signed 16-bit values hold negative noise and sums above 255; the conversion back to
        // bytes then clips them instead of wrapping round.
        cv::Mat n(size, CV_16SC3);
        // The noise comes from OpenCV's own generator, whose state is set here so that the shot's
        // seed decides it. The + 1 keeps seed 0 from giving a zero state, in which that generator
        // would stay.
        cv::theRNG().state = shot.seed * 2654435761u + 1;
        cv::randn(n, 0, shot.noise);
        cv::Mat wide;
        img.convertTo(wide, CV_16SC3);
        wide += n;
        wide.convertTo(img, CV_8UC3);
    }
    if (shot.jpegQuality > 0) {
        std::vector<uchar> bytes;
        // Coding and decoding at once leaves the marks of compression in the pixels. It comes last
        // so that it acts on the noise as well.
        cv::imencode(".jpg", img, bytes, {cv::IMWRITE_JPEG_QUALITY, shot.jpegQuality});
        img = cv::imdecode(bytes, cv::IMREAD_COLOR);
    }
    cv::Mat rgb;
    cv::cvtColor(img, rgb, cv::COLOR_BGR2RGB);
    out.frame.width = size.width;
    out.frame.height = size.height;
    out.frame.rgb.assign(rgb.data, rgb.data + rgb.total() * 3);
    return out;
}

const std::vector<std::string>& Conditions() {
    static const std::vector<std::string> all = {"easy",  "tilt-x-60", "tilt-y-60", "hand", "motion-blur", "jpeg-30",
                                                 "glare", "small",     "side-by-side"};
    return all;
}

const std::vector<std::string>& HardConditions() {
    // Takes everything after the first entry, so "easy" has to stay at the head of the list above.
    static const std::vector<std::string> hard(Conditions().begin() + 1, Conditions().end());
    return hard;
}

// Plans one visit as a list of shots; nothing is drawn until Render. The framing is drawn once
// from the seed, and each condition then overrides only what it needs. An unknown condition, or
// too few pictures for it, throws before any shot is made.
std::vector<VisitFrame> Visit(const std::string& condition, const std::vector<std::string>& pictures, bool code,
                              const std::string& wall, int frames, uint32_t seed) {
    if (std::find(Conditions().begin(), Conditions().end(), condition) == Conditions().end())
        throw std::invalid_argument("unknown condition '" + condition + "'");
    if (pictures.empty() || (condition == "side-by-side" && pictures.size() < 2))
        throw std::invalid_argument("condition '" + condition + "' needs more pictures");
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    // Each visit its own framing, so a table of them spans sizes, turns and slants.
    float size = 0.45f + 0.12f * u(rng), x0 = 0.5f + 0.06f * u(rng), y0 = 0.5f + 0.05f * u(rng);
    float roll0 = 8 * u(rng), tiltX0 = 12 * u(rng), tiltY0 = 12 * u(rng);
    std::vector<VisitFrame> out;
    int moving = frames / 2;
    for (int k = 0; k < frames; ++k) {
        // The camera settles: it moves for the first half, then holds still.
        float m = float(std::max(0, moving - k)) / float(std::max(1, moving));
        VisitFrame vf;
        vf.still = k >= moving;
        Shot& s = vf.shot;
        s.background = wall;
        s.seed = seed * 31 + uint32_t(k);
        s.noise = 2;
        Placement p;
        p.picture = pictures[0];
        p.size = size * (1 - 0.04f * m);
        p.centreX = x0 + 0.03f * m;
        p.centreY = y0 - 0.02f * m;
        p.roll = roll0 + 3 * m;
        p.tiltX = tiltX0 + 3 * m;
        p.tiltY = tiltY0 - 3 * m;
        // Seen from the side, either way about: a code beside a panel, a sticker low on a wall.
        float side = seed % 2 ? 1.0f : -1.0f;
        // Replaces the random slant, and clears the other axis so that the angle is the named one:
        // from 58 degrees while moving to 60 at rest.
        if (condition == "tilt-x-60") p.tiltX = side * (60 - 2 * m), p.tiltY = 0;
        if (condition == "tilt-y-60") p.tiltY = side * (60 - 2 * m), p.tiltX = 0;
        if (condition == "tilt-x-60" || condition == "tilt-y-60") p.size = 0.55f + 0.05f * m;
        // A picture is covered from the first frame on, while a code is left clear for two frames
        // before the hand comes.
        if (condition == "hand" && (!code || k >= 2)) p.cover = 0.3f;
        if (condition == "motion-blur") {
            s.motion = 9 + 3 * m;
            s.motionAngle = float(int(seed * 37) % 180);
        }
        if (condition == "jpeg-30") s.jpegQuality = 30;
        if (condition == "glare") s.glare = 0.7f;
        // Sizes are shares of the height, but this one is meant as 15 % of the width. At 640 x 480
        // it becomes 0.2, which is 96 pixels, and 96 / 640 is 0.15.
        if (condition == "small") p.size = 0.15f * float(s.width) / float(s.height);
        s.targets = {p};
        if (condition == "side-by-side") {
            // Both are copies of the placement made so far, so they share its roll; size, place
            // and tilt are set anew to keep the two apart.
            Placement a = p, b = p;
            b.picture = pictures[1];
            a.size = b.size = 0.42f;
            a.centreX = 0.27f + 0.02f * m;
            b.centreX = 0.73f + 0.02f * m;
            a.centreY = b.centreY = 0.5f;
            a.tiltX = b.tiltX = a.tiltY = b.tiltY = 0;
            s.targets = {a, b};
        }
        out.push_back(vf);
    }
    return out;
}

// Plans shots of one picture under a framing fixed by the seed. Unlike in Visit the camera never
// settles: the picture drifts by a hundredth of the width with each frame.
std::vector<Shot> Negative(const std::string& picture, const std::string& wall, int frames, uint32_t seed) {
    std::vector<Shot> out;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    float size = 0.6f + 0.2f * u(rng), roll = 8 * u(rng), tilt = 15 * u(rng);
    for (int k = 0; k < frames; ++k) {
        Shot s;
        s.background = wall;
        s.seed = seed * 31 + uint32_t(k);
        s.noise = 2;
        Placement p;
        p.picture = picture;
        p.size = size;
        p.centreX = 0.5f + 0.01f * float(k);
        p.roll = roll;
        p.tiltY = tilt;
        s.targets = {p};
        out.push_back(s);
    }
    return out;
}

bool WriteImage(const platform::CameraFrame& frame, const std::string& path, std::string* error) {
    cv::Mat rgb(frame.height, frame.width, CV_8UC3, const_cast<uint8_t*>(frame.rgb.data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    // Writing can fail in two ways, by an exception or by returning false. Both end as false with
    // a message, if the caller wants one.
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

// Appends one frame to a YUV4MPEG2 stream. Pass first for the opening frame only, since the stream
// header is written then, and keep the size the same afterwards, as the header states it just
// once. A frame with too few bytes is refused before anything is written.
bool WriteY4mFrame(const platform::CameraFrame& frame, int fps, bool first, std::FILE* out) {
    // Colour is stored once for every 2 x 2 pixels, so an odd last column or row is dropped: 641 x
    // 481 becomes 640 x 480.
    const int w = frame.width & ~1, h = frame.height & ~1;
    if (w <= 0 || h <= 0 || frame.rgb.size() < size_t(frame.width) * size_t(frame.height) * 3) return false;
    if (first && std::fprintf(out, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C420jpeg\n", w, h, fps) < 0) return false;
    std::vector<uint8_t> y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size());
    auto at = [&](int x, int yy) { return &frame.rgb[(size_t(yy) * frame.width + x) * 3]; };
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = at(x, yy);
            // Whole-number weights scaled by 256, giving the video range: black becomes 16, and
            // white 56228 / 256 + 16 = 235. The result always fits a byte, so no clamp is needed.
            y[size_t(yy) * w + x] = uint8_t((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16);
        }
    for (int yy = 0; yy < h; yy += 2)
        for (int x = 0; x < w; x += 2) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                // The low bit of k steps across and the high bit steps down, which visits the four
                // pixels of the block.
                const uint8_t* p = at(x + (k & 1), yy + (k >> 1));
                r += p[0], g += p[1], b += p[2];
            }
            r /= 4, g /= 4, b /= 4;
            const size_t i = size_t(yy / 2) * (w / 2) + x / 2;
            // The weights add up to zero, so grey gives 128, the neutral value. Pure blue gives
            // 28688 / 256 + 128 = 240.
            u[i] = uint8_t(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
            v[i] = uint8_t(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
        }
    // The planes must follow the frame marker in the order Y, U, V. The chain stops at the first
    // short write, so after a false the stream may end in part of a frame.
    return std::fputs("FRAME\n", out) >= 0 && std::fwrite(y.data(), 1, y.size(), out) == y.size() &&
           std::fwrite(u.data(), 1, u.size(), out) == u.size() && std::fwrite(v.data(), 1, v.size(), out) == v.size();
}

}  // namespace targetframes
