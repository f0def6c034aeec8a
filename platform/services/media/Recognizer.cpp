#include "platform/services/media/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>
#include <opencv2/wechat_qrcode.hpp>

#include "platform/services/media/Consensus.h"
#include "platform/services/media/DescriptorIndex.h"
#include "platform/services/media/MediaKit.h"
#include "platform/services/media/VisionImpl.h"
#include "platform/services/render/Picture.h"

namespace platform {

namespace vision {

namespace {

// The stretch that brings a picture's grey levels to the full range, or none
// when it has too little contrast to stretch or already spans it.
bool StretchOf(const cv::Mat& gray, double* alpha, double* beta) {
    // Dim and bright rooms: stretch what the camera got to the full range, so
    // the detector's fixed thresholds see the same contrast as on the target.
    double lo = 0, hi = 255;
    cv::minMaxLoc(gray, &lo, &hi);
    if (hi - lo < 8 || (lo <= 2 && hi >= 253)) return false;
    *alpha = 255.0 / (hi - lo);
    *beta = -lo * 255.0 / (hi - lo);
    return true;
}

}  // namespace

void GrayOf(const CameraFrame& frame, cv::Mat& gray, cv::Mat& scratch) {
    cv::Mat rgb(frame.height, frame.width, CV_8UC3, const_cast<uint8_t*>(frame.rgb.data()));
    cv::cvtColor(rgb, scratch, cv::COLOR_RGB2GRAY);
    double alpha = 1, beta = 0;
    if (StretchOf(scratch, &alpha, &beta)) scratch.convertTo(gray, CV_8U, alpha, beta);
    else std::swap(gray, scratch);
}

cv::Mat Normalised(const cv::Mat& gray) {
    double alpha = 1, beta = 0;
    if (!StretchOf(gray, &alpha, &beta)) return gray;
    cv::Mat out;
    gray.convertTo(out, CV_8U, alpha, beta);
    return out;
}

cv::Ptr<cv::ORB> MakeOrb(int features) {
    return cv::ORB::create(features, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19, 12);
}

bool Plausible(const cv::Mat& h, cv::Size target, cv::Size frame, Outline* outline) {
    if (h.empty()) return false;
    std::vector<cv::Point2f> corners = {{0, 0},
                                        {float(target.width), 0},
                                        {float(target.width), float(target.height)},
                                        {0, float(target.height)}};
    std::vector<cv::Point2f> out;
    cv::perspectiveTransform(corners, out, h);
    // Convex, not mirrored, a fair part of the frame, no side collapsed.
    double area = 0;
    float longest = 0, shortest = 1e9f;
    for (int i = 0; i < 4; ++i) {
        cv::Point2f a = out[i], b = out[(i + 1) % 4], c = out[(i + 2) % 4];
        float cross = (b - a).x * (c - b).y - (b - a).y * (c - b).x;
        if (cross <= 0) return false;
        area += a.x * b.y - b.x * a.y;
        float len = std::hypot((b - a).x, (b - a).y);
        longest = std::max(longest, len);
        shortest = std::min(shortest, len);
    }
    area = std::abs(area) / 2;
    double frameArea = double(frame.width) * frame.height;
    if (area < frameArea * 0.005 || area > frameArea * 4) return false;
    if (shortest < longest * 0.2f) return false;
    if (outline)
        for (int i = 0; i < 4; ++i) (*outline)[i] = {out[i].x, out[i].y};
    return true;
}

namespace {
constexpr int kLookSide = 64, kLookCell = 8;
}

cv::Mat LookOf(const cv::Mat& gray) {
    float scale = float(kLookSide) / float(std::max(gray.cols, gray.rows));
    cv::Mat look;
    cv::resize(gray, look, cv::Size(std::max(kLookCell, int(std::lround(gray.cols * scale))),
                                    std::max(kLookCell, int(std::lround(gray.rows * scale)))),
               0, 0, cv::INTER_AREA);
    cv::GaussianBlur(look, look, cv::Size(0, 0), 1.0);
    return look;
}

float Resemblance(const cv::Mat& frameGray, const cv::Mat& h, const TargetModel::Impl& target) {
    const cv::Mat& look = target.look;
    if (look.empty() || h.empty()) return 0;
    // Taken back at twice the look's size and then halved, so a target larger
    // than the look in the frame is averaged rather than sampled.
    constexpr int up = 2;
    cv::Matx33d s(double(target.width) / (look.cols * up), 0, 0, 0, double(target.height) / (look.rows * up), 0, 0, 0, 1);
    cv::Mat hs = h * cv::Mat(s);
    thread_local cv::Mat big, seen, inView, ones;
    cv::Size bigSize(look.cols * up, look.rows * up);
    cv::warpPerspective(frameGray, big, hs, bigSize, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    ones.create(frameGray.size(), CV_8U);
    ones.setTo(255);
    cv::warpPerspective(ones, inView, hs, bigSize, cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    cv::resize(big, seen, look.size(), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(seen, seen, cv::Size(0, 0), 1.0);
    int counted = 0, agree = 0;
    for (int y = 0; y + kLookCell <= look.rows; y += kLookCell)
        for (int x = 0; x + kLookCell <= look.cols; x += kLookCell) {
            cv::Rect cell(x, y, kLookCell, kLookCell);
            cv::Rect bigCell(x * up, y * up, kLookCell * up, kLookCell * up);
            if (cv::countNonZero(inView(bigCell)) < bigCell.area()) continue;
            cv::Scalar mt, st, ms, ss;
            cv::meanStdDev(look(cell), mt, st);
            if (st[0] < 6) continue;  // a flat part of the target says nothing
            ++counted;
            cv::meanStdDev(seen(cell), ms, ss);
            if (ss[0] < 3) continue;
            double sum = 0;
            for (int yy = 0; yy < kLookCell; ++yy) {
                const uint8_t* a = look.ptr<uint8_t>(y + yy) + x;
                const uint8_t* b = seen.ptr<uint8_t>(y + yy) + x;
                for (int xx = 0; xx < kLookCell; ++xx) sum += (a[xx] - mt[0]) * (b[xx] - ms[0]);
            }
            double ncc = sum / (kLookCell * kLookCell * st[0] * ss[0]);
            agree += ncc > 0.5;
        }
    if (counted < 8) return 0;
    return float(agree) / float(counted);
}

TargetPose PoseOf(const Outline& o, cv::Size target, cv::Size frame, float fovDegrees) {
    float w = 1, hgt = float(target.height) / float(std::max(1, target.width));
    std::vector<cv::Point3f> object = {{0, 0, 0}, {w, 0, 0}, {w, hgt, 0}, {0, hgt, 0}};
    std::vector<cv::Point2f> image;
    for (auto& p : o) image.emplace_back(p.x, p.y);
    double f = frame.width / 2.0 / std::tan(fovDegrees * CV_PI / 360.0);
    cv::Matx33d k(f, 0, frame.width / 2.0, 0, f, frame.height / 2.0, 0, 0, 1);
    cv::Mat rvec, tvec;
    TargetPose pose;
    if (!cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) return pose;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // OpenCV's camera looks down +z with y down; ours has y up. Flipping y on both
    // sides keeps the rotation proper.
    Vector3 forward{float(r(0, 2)), float(-r(1, 2)), float(r(2, 2))};
    Vector3 up{float(-r(0, 1)), float(r(1, 1)), float(-r(2, 1))};
    pose.rotation = media::Host().lookRotation(forward, up);
    // The origin at the picture's centre rather than its corner.
    cv::Matx31d centre = r * cv::Matx31d(w / 2, hgt / 2, 0);
    pose.position = {float(tvec.at<double>(0) + centre(0)), float(-(tvec.at<double>(1) + centre(1))),
                     float(tvec.at<double>(2) + centre(2))};
    return pose;
}

std::string ReadCodeAt(const cv::Mat& gray, const std::vector<cv::Point2f>& quad) {
    thread_local cv::wechat_qrcode::WeChatQRCode reader;
    constexpr float side = 200, margin = 40;
    std::vector<cv::Point2f> upright = {{margin, margin}, {margin + side, margin}, {margin + side, margin + side}, {margin, margin + side}};
    cv::Mat h = cv::getPerspectiveTransform(quad, upright), flat;
    cv::warpPerspective(gray, flat, h, cv::Size(int(side + 2 * margin), int(side + 2 * margin)), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    for (auto& text : reader.detectAndDecode(flat))
        if (!text.empty()) return text;
    return {};
}

namespace {

struct Finder {
    std::vector<cv::Point2f> corners;  // its outer square, as the frame shows it
    cv::Point2f centre;
    float side = 0;
};

// How nearly `dir` runs along one of the square's edges: 1 along, 0.7 diagonal.
float Alignment(const Finder& f, cv::Point2f dir) {
    float best = 0, ld = std::hypot(dir.x, dir.y) + 1e-6f;
    for (size_t k = 0; k < 4; ++k) {
        cv::Point2f e = f.corners[(k + 1) % 4] - f.corners[k];
        best = std::max(best, std::abs(e.dot(dir)) / ((std::hypot(e.x, e.y) + 1e-6f) * ld));
    }
    return best;
}

cv::Point2f Meet(cv::Point2f a1, cv::Point2f a2, cv::Point2f b1, cv::Point2f b2, bool* ok) {
    cv::Point2f r = a2 - a1, s = b2 - b1;
    float d = r.x * s.y - r.y * s.x;
    *ok = std::abs(d) > 1e-3f * std::hypot(r.x, r.y) * std::hypot(s.x, s.y);
    if (!*ok) return a1;
    cv::Point2f q = b1 - a1;
    return a1 + r * ((q.x * s.y - q.y * s.x) / d);
}

// A code's three corner squares, found by what a slant cannot change: a dark
// square holding a light one holding a dark one. Their outer edges meet where
// the code's corners are, so the code's own square follows even under a strong
// perspective, where the library's locator (which expects its run lengths
// along rows) gives up.
std::vector<std::vector<cv::Point2f>> CodesByFinders(const cv::Mat& gray) {
    thread_local cv::Mat dark;
    cv::adaptiveThreshold(gray, dark, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 10);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> tree;
    cv::findContours(dark, contours, tree, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Finder> finders;
    for (size_t i = 0; i < contours.size(); ++i) {
        int inner = tree[i][2];
        if (inner < 0 || tree[size_t(inner)][2] < 0) continue;
        int core = tree[size_t(inner)][2];
        double outerArea = cv::contourArea(contours[i]), coreArea = cv::contourArea(contours[size_t(core)]);
        // 7 x 7 modules around 3 x 3: 5.4 times the area, give or take blur and slant.
        if (outerArea < 60 || coreArea <= 0 || outerArea / coreArea < 2.5 || outerArea / coreArea > 14) continue;
        std::vector<cv::Point> hull, poly;
        cv::convexHull(contours[i], hull);
        double length = cv::arcLength(hull, true);
        for (double eps = 0.02; eps < 0.12 && poly.size() != 4; eps += 0.02) cv::approxPolyDP(hull, poly, eps * length, true);
        if (poly.size() != 4) continue;
        Finder f;
        for (auto& p : poly) f.corners.emplace_back(float(p.x), float(p.y));
        cv::Moments mo = cv::moments(contours[size_t(core)]);
        if (mo.m00 <= 0) continue;
        f.centre = {float(mo.m10 / mo.m00), float(mo.m01 / mo.m00)};
        f.side = float(std::sqrt(outerArea));
        finders.push_back(f);
    }
    std::vector<std::vector<cv::Point2f>> out;
    if (finders.size() < 3 || finders.size() > 24) return out;
    // The corner of a square farthest along `dir`, and the one next to it
    // farthest along `along` (the other end of an edge running that way).
    auto most = [](const Finder& f, cv::Point2f dir) {
        size_t best = 0;
        for (size_t k = 1; k < 4; ++k)
            if (f.corners[k].dot(dir) > f.corners[best].dot(dir)) best = k;
        return best;
    };
    auto nextAlong = [](const Finder& f, size_t k, cv::Point2f along) {
        cv::Point2f a = f.corners[(k + 1) % 4] - f.corners[k], b = f.corners[(k + 3) % 4] - f.corners[k];
        float ca = a.dot(along) / (std::hypot(a.x, a.y) + 1e-6f), cb = b.dot(along) / (std::hypot(b.x, b.y) + 1e-6f);
        return ca > cb ? f.corners[(k + 1) % 4] : f.corners[(k + 3) % 4];
    };
    std::vector<uint8_t> used(finders.size(), 0);
    for (size_t a = 0; a < finders.size(); ++a)
        for (size_t b = a + 1; b < finders.size(); ++b)
            for (size_t c = b + 1; c < finders.size(); ++c) {
                if (used[a] || used[b] || used[c]) continue;
                const Finder* f[3] = {&finders[a], &finders[b], &finders[c]};
                float lo = std::min({f[0]->side, f[1]->side, f[2]->side}), hi = std::max({f[0]->side, f[1]->side, f[2]->side});
                if (hi > 2.5f * lo) continue;
                // The corner square is the one whose edges point at the other two (the
                // far ones see one of them along a diagonal); a slant can make the
                // three about equally far apart, so distances cannot tell.
                float bestScore = -1;
                size_t corner = 0;
                for (size_t k = 0; k < 3; ++k) {
                    float score = Alignment(*f[k], f[(k + 1) % 3]->centre - f[k]->centre) +
                                  Alignment(*f[k], f[(k + 2) % 3]->centre - f[k]->centre);
                    if (score > bestScore) bestScore = score, corner = k;
                }
                std::swap(f[0], f[corner]);
                const Finder &tl = *f[0];
                const Finder *tr = f[1], *bl = f[2];
                cv::Point2f u = tr->centre - tl.centre, v = bl->centre - tl.centre;
                if (u.x * v.y - u.y * v.x < 0) std::swap(tr, bl), std::swap(u, v);
                // Finders of one code lie a few of their widths apart, about square.
                float lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
                if (lu < 1.5f * lo || lv < 1.5f * lo || lu > 12 * hi || lv > 12 * hi) continue;
                cv::Point2f du = u / lu, dv = v / lv;
                cv::Point2f c0 = tl.corners[most(tl, -du - dv)];
                size_t kTr = most(*tr, du - dv), kBl = most(*bl, dv - du);
                cv::Point2f c1 = tr->corners[kTr], c3 = bl->corners[kBl];
                bool ok = false;
                cv::Point2f c2 = Meet(c1, nextAlong(*tr, kTr, dv), c3, nextAlong(*bl, kBl, du), &ok);
                if (!ok) continue;
                std::vector<cv::Point2f> quad = {c0, c1, c2, c3};
                if (!cv::isContourConvex(quad)) continue;
                out.push_back(quad);
                used[a] = used[b] = used[c] = 1;
            }
    return out;
}

}  // namespace

std::vector<cv::Mat> SmearKernels(std::initializer_list<double> sigmas, std::initializer_list<int> lengths) {
    std::vector<cv::Mat> out(1);
    for (double sigma : sigmas) {
        cv::Mat g = cv::getGaussianKernel(int(sigma * 6) | 1, sigma, CV_32F);
        out.push_back(g * g.t());
    }
    for (int length : lengths)
        for (int angle = 0; angle < 180; angle += 30) {
            cv::Mat k(length, length, CV_32F, cv::Scalar(0));
            float a = float(angle * CV_PI / 180), half = float(length / 2);
            cv::Point2f c(half, half), d(std::cos(a) * half, std::sin(a) * half);
            cv::line(k, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
            out.push_back(k / cv::sum(k)[0]);
        }
    return out;
}

std::vector<std::pair<std::string, std::vector<cv::Point2f>>> FindCodes(const cv::Mat& gray, bool onePass) {
    // The plain detector locates codes but cannot read them; the contrib reader
    // reads them but, without its models, cannot say where. So: locate, turn
    // each one upright, read it there.
    std::vector<std::pair<std::string, std::vector<cv::Point2f>>> out;
    thread_local cv::QRCodeDetector detector;
    std::vector<cv::Point2f> corners;
    try {
        if (onePass || !detector.detectMulti(gray, corners)) corners.clear();
    } catch (const cv::Exception&) {
        corners.clear();
    }
    if (corners.size() <= 4) {
        // One code or none seen: the single detector finds some the other misses,
        // and gives the corners from the code's own top-left.
        std::vector<cv::Point2f> one;
        try {
            if (detector.detect(gray, one) && one.size() == 4) corners = one;
        } catch (const cv::Exception&) {
        }
    }
    for (size_t i = 0; i + 3 < corners.size(); i += 4) {
        std::vector<cv::Point2f> quad(corners.begin() + long(i), corners.begin() + long(i) + 4);
        // Clockwise on screen, or the upright copy would be mirrored and unreadable.
        cv::Point2f a = quad[1] - quad[0], b = quad[2] - quad[1];
        if (a.x * b.y - a.y * b.x < 0) std::swap(quad[1], quad[3]);
        std::string text = ReadCodeAt(gray, quad);
        if (!text.empty()) out.emplace_back(text, quad);
    }
    if (out.empty())
        for (auto& quad : CodesByFinders(gray)) {
            std::string text = ReadCodeAt(gray, quad);
            if (!text.empty()) out.emplace_back(text, quad);
        }
    return out;
}

}  // namespace vision

// ---- targets

TargetModel::TargetModel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TargetModel::~TargetModel() = default;
const std::string& TargetModel::name() const { return impl_->name; }
TargetKind TargetModel::kind() const { return impl_->kind; }
const std::string& TargetModel::codeText() const { return impl_->codeText; }
int TargetModel::width() const { return impl_->width; }
int TargetModel::height() const { return impl_->height; }
int TargetModel::featureCount() const { return impl_->descriptors.rows; }

namespace {

constexpr int kTargetSide = 480;       // feature picture's longer side
constexpr int kTargetFeatures = 500;   // per pyramid copy
constexpr int kFrameFeatures = 1500;
constexpr int kIdleFeatures = 1200;  // while nothing is in view
constexpr int kMinFeatures = 40;
constexpr int kMinInliers = 14;  // of a fit that finds a target
constexpr double kFitTolerance = 4;  // pixels, of the robust fit
// The quick check before it: looser and with more rounds than the fit, so it
// only turns away sets the fit would refuse too.
constexpr float kConsensusTolerance = 8;
constexpr int kConsensusRounds = 2000;
constexpr int kCodePoints = 80;  // followed on a code found
// A fit is taken for its target only if the frame, taken back through it, looks
// like the target in this share of its cells: a picture that holds part of a
// target (a sticker's own artwork, the panel it was cut from) matches features
// there but not around them. A followed target is compared again on every
// frame (a fraction of a millisecond) and let go below a lower share: points
// that slid onto the wall behind a target that left agree with each other
// (the wall is flat too) but not with the target.
constexpr float kMinResemblance = 0.4f;
constexpr float kKeepResemblance = 0.3f;
constexpr int kCheckEvery = 1;  // followed frames between comparisons
// A followed point must come back to where it started when tracked back, and
// its place is then measured again on the target's own picture as the fit shows
// it, so the outline cannot creep away from the target frame by frame.
constexpr float kRoundTrip = 1.0f;    // pixels
// Pixels, most a point moves when anchored: a share of the target's size in
// the frame within these bounds, and the least on a code, whose alike squares
// lie a few pixels apart.
constexpr float kAnchorShiftShare = 0.04f, kAnchorShiftLeast = 4.0f, kAnchorShiftMost = 10.0f;
constexpr float kAnchorMismatch = 24;
constexpr double kAnchorMinEigen = 1e-5;  // a softened picture has weaker corners  // mean grey difference around an anchored point
// The frame's features are spread over a grid of cells, each given a share of
// them, so one busy target cannot take all and leave none for another.
constexpr int kGridCols = 8, kGridRows = 6;
constexpr int kSoftenEvery = 8;  // followed frames between estimates of the camera's softening
constexpr float kCanonSide = 400;
// A code found by its features but too smeared to read: how much it must look
// like one code, and by how much more than like any other.
constexpr float kCodeResemblance = 0.6f;
constexpr float kCodeMargin = 0.2f;
constexpr int kCodeMatchDistance = 30;  // bits, of a code feature's match
// Agreeing matches a code's fit needs before it is read: fewer are mostly
// chance among the many alike squares, and each reading tried costs.
constexpr int kCodeMinInliers = 16;
// A code's white card: how bright (of 255, in the stretched frame), and how
// much more like one code than any other (correlation) it must look.
constexpr double kCardBright = 232;
constexpr float kCardLikeness = 0.55f, kCardMargin = 0.15f;

std::shared_ptr<const TargetModel> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

namespace {

// The features a target is recognised by, from copies of its picture as the
// camera may see it: whole, a third the size (the frame may show the target
// anywhere from a seventh of its width to all of it, more than one pyramid
// spans), squeezed to half along either side, as a target seen 60 degrees
// from the side looks (the features are not made to survive such a slant), and
// half the size and softened, as a camera in motion smears it.
void LearnFeatures(const cv::Mat& gray, TargetModel::Impl* impl) {
    struct Copy {
        float sx, sy;
        int features;
        float blur = 0;
    };
    for (Copy copy : {Copy{1, 1, kTargetFeatures}, Copy{1.0f / 3, 1.0f / 3, kTargetFeatures},
                      Copy{0.5f, 1, kTargetFeatures / 2}, Copy{1, 0.5f, kTargetFeatures / 2},
                      Copy{0.5f, 0.5f, kTargetFeatures / 2, 2.5f}}) {
        auto orb = vision::MakeOrb(copy.features);
        cv::Mat img = gray;
        if (copy.sx != 1.0f || copy.sy != 1.0f) cv::resize(gray, img, cv::Size(), copy.sx, copy.sy, cv::INTER_AREA);
        if (copy.blur > 0) cv::GaussianBlur(img, img, cv::Size(0, 0), copy.blur);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb->detectAndCompute(img, cv::noArray(), kps, desc);
        for (size_t i = 0; i < kps.size(); ++i) {
            impl->points.emplace_back(kps[i].pt.x / copy.sx, kps[i].pt.y / copy.sy);
            impl->sizes.push_back(kps[i].size / std::min(copy.sx, copy.sy));
        }
        if (!desc.empty()) impl->descriptors.push_back(desc);
    }
}

}  // namespace

std::shared_ptr<const TargetModel> TargetModel::Load(const std::string& path, const std::string& name,
                                                     std::string* error, std::optional<TargetKind> kind) {
    std::string why;
    auto picture = media::Host().loadPicture(path, &why);
    if (!picture) return Fail(error, "missing or not a picture (" + why + ")");
    cv::Mat file = vision::GrayOfPicture(*picture);
    picture.reset();
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    // A picture OpenCV cannot work on (one too thin to scale, for one) is refused,
    // never an exception out of the loader.
    try {
        std::vector<std::pair<std::string, std::vector<cv::Point2f>>> codes;
        if (kind != TargetKind::Picture) codes = vision::FindCodes(file);
        if (codes.empty() && kind == TargetKind::Code) return Fail(error, "no readable code in the picture");
        if (!codes.empty()) {
            impl->kind = TargetKind::Code;
            impl->codeText = codes[0].first;
            impl->codeBox = codes[0].second;
            impl->width = file.cols;
            impl->height = file.rows;
            impl->gray = vision::Normalised(file);
            impl->look = vision::LookOf(impl->gray);
            // Also by its features, for where the code locator fails (a code seen
            // from the side, smeared): they find where a code is, its reading
            // says which.
            LearnFeatures(impl->gray, impl.get());
            return std::shared_ptr<const TargetModel>(new TargetModel(std::move(impl)));
        }
        float scale = float(kTargetSide) / float(std::max(file.cols, file.rows));
        cv::Mat gray;
        cv::resize(file, gray, cv::Size(), scale, scale, cv::INTER_AREA);
        gray = vision::Normalised(gray);
        impl->gray = gray;
        impl->width = gray.cols;
        impl->height = gray.rows;
        impl->scaleToFile = 1 / scale;
        impl->look = vision::LookOf(gray);
        LearnFeatures(gray, impl.get());
        if (impl->descriptors.rows < kMinFeatures)
            return Fail(error, "too little detail to recognise (" + std::to_string(impl->descriptors.rows) + " features)");
        return std::shared_ptr<const TargetModel>(new TargetModel(std::move(impl)));
    } catch (const cv::Exception& e) {
        return Fail(error, std::string("cannot use the picture as a target: ") + e.what());
    }
}

// ---- recognition

struct Recognizer::Impl {
    Options options;
    std::vector<TargetPtr> targets;
    std::vector<State> states;
    struct Follow {
        bool active = false;
        std::vector<cv::Point2f> targetPoints;  // feature-picture pixels
        std::vector<cv::Point2f> framePoints;   // in the previous frame
        int seenStreak = 0, missStreak = 0;
        int sinceCheck = 0;
        // How the camera softens the target (focus, motion), so its picture is
        // softened alike before the frame is aligned with it; empty: sharp.
        cv::Mat soften;
        int sinceSoften = 1 << 20;
    };
    std::vector<Follow> follows;
    int framesSinceSearch = 1 << 20;
    cv::Ptr<cv::ORB> orb = vision::MakeOrb(kFrameFeatures * 2);
    // Descriptors of every picture target, searched together.
    vision::DescriptorIndex index;
    // Those of the code targets, apart: the squares every code is made of look
    // alike, and would take the picture matches' runner-up places.
    vision::DescriptorIndex codeIndex;

    // Kept from frame to frame so a frame allocates next to nothing.
    cv::Mat gray, previous, scratch;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    std::vector<vision::TwoBest> nearest;
    std::vector<uint8_t> skip;
    struct Candidates {
        std::vector<cv::Point2f> targetPoints, framePoints;
        void Clear() {
            targetPoints.clear();
            framePoints.clear();
        }
    };
    std::vector<Candidates> candidates;
    std::vector<vision::PointPair> pairs;
    cv::Mat codeMask;
    std::vector<cv::KeyPoint> detected;
    cv::Mat synth, sharp;

    // The strongest features of each grid cell up to its share, then the
    // strongest of the rest while the budget lasts.
    void SpreadOver(cv::Size frameSize, int budget) {
        std::sort(detected.begin(), detected.end(),
                  [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
        int share = (budget + kGridCols * kGridRows - 1) / (kGridCols * kGridRows);
        std::vector<int> taken(size_t(kGridCols * kGridRows), 0);
        std::vector<uint8_t> used(detected.size(), 0);
        keypoints.clear();
        for (size_t i = 0; i < detected.size() && int(keypoints.size()) < budget; ++i) {
            int cx = std::clamp(int(detected[i].pt.x * kGridCols / frameSize.width), 0, kGridCols - 1);
            int cy = std::clamp(int(detected[i].pt.y * kGridRows / frameSize.height), 0, kGridRows - 1);
            int& n = taken[size_t(cy * kGridCols + cx)];
            if (n >= share) continue;
            ++n;
            used[i] = 1;
            keypoints.push_back(detected[i]);
        }
        for (size_t i = 0; i < detected.size() && int(keypoints.size()) < budget; ++i)
            if (!used[i]) keypoints.push_back(detected[i]);
    }

    // One followed target into this frame: its points tracked there and back,
    // then anchored on its own picture; false when it cannot be held.
    bool FollowOne(size_t t, cv::Size size, Outline* outline) {
        auto& f = follows[t];
        std::vector<cv::Point2f> next, back;
        std::vector<uint8_t> status, backStatus;
        std::vector<float> err;
        cv::calcOpticalFlowPyrLK(previous, gray, f.framePoints, next, status, err, cv::Size(15, 15), 2);
        cv::calcOpticalFlowPyrLK(gray, previous, next, back, backStatus, err, cv::Size(15, 15), 2);
        std::vector<cv::Point2f> tp, fp;
        for (size_t i = 0; i < next.size(); ++i) {
            cv::Point2f d = back[i] - f.framePoints[i];
            if (status[i] && backStatus[i] && d.x * d.x + d.y * d.y <= kRoundTrip * kRoundTrip && next[i].x >= 0 &&
                next[i].y >= 0 && next[i].x < size.width && next[i].y < size.height) {
                tp.push_back(f.targetPoints[i]);
                fp.push_back(next[i]);
            }
        }
        cv::Mat h;
        if (!Solve(t, tp, fp, size, kMinInliers, outline, &f, &h)) return false;
        Anchor(t, h, size, outline, &f);
        if (++f.sinceCheck >= kCheckEvery) {
            f.sinceCheck = 0;
            if (vision::Resemblance(gray, h, targets[t]->impl()) < kKeepResemblance) return false;
        }
        return true;
    }

    // The kernel (none, a defocus or a straight smear) that brings the target's
    // sharp picture `synth` closest to what the frame shows: a smeared frame and
    // a sharp picture differ at every edge, and would let few points anchor.
    cv::Mat SofteningOf(const cv::Mat& synth, const cv::Mat& seen) {
        cv::Mat inside = synth > 0, best;
        cv::erode(inside, inside, cv::Mat(), cv::Point(-1, -1), 4);
        if (cv::countNonZero(inside) < 256) return {};
        double bestDiff = 1e18;
        cv::Mat tried, diff;
        for (const cv::Mat& kernel : SofteningKernels()) {
            if (kernel.empty()) tried = synth;
            else cv::filter2D(synth, tried, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::absdiff(tried, seen, diff);
            // Capped, so a hand or a glare (unlike the picture whatever the kernel) weighs the same for each.
            cv::min(diff, 24, diff);
            double d = cv::mean(diff, inside)[0];
            if (d < bestDiff) bestDiff = d, best = kernel;
        }
        return best;
    }
    static const std::vector<cv::Mat>& SofteningKernels() {
        static const std::vector<cv::Mat> kernels = vision::SmearKernels({1.2, 2.4}, {7, 11});
        return kernels;
    }

    // The target's picture drawn where the fit puts it, and each followed point
    // found again from there into the frame: its place now rests on the target
    // itself, not on the frames before.
    void Anchor(size_t t, cv::Mat& h, cv::Size size, Outline* outline, Follow* f) {
        const auto& m = targets[t]->impl();
        if (m.gray.empty() || f->targetPoints.empty()) return;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& c : *outline) x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        cv::Rect roi = cv::Rect(cv::Point(int(x0) - 16, int(y0) - 16), cv::Point(int(x1) + 17, int(y1) + 17)) &
                       cv::Rect(0, 0, size.width, size.height);
        if (roi.width < 32 || roi.height < 32) return;
        cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
        cv::Mat hr = cv::Mat(shift) * h;
        cv::warpPerspective(m.gray, sharp, hr, roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
        // The picture's own features where it has them (spread over all of it, so
        // the far corners are held too), else the points followed on a code.
        const std::vector<cv::Point2f>& from = m.points.empty() ? f->targetPoints : m.points;
        std::vector<cv::Point2f> own(from.begin(), from.begin() + long(std::min<size_t>(from.size(), kTargetFeatures)));
        std::vector<cv::Point2f> projected;
        cv::perspectiveTransform(own, projected, hr);
        std::vector<cv::Point2f> tp, fp;
        bool code = m.kind == TargetKind::Code;
        float reach = code ? kAnchorShiftLeast
                           : std::clamp(kAnchorShiftShare * std::hypot(x1 - x0, y1 - y0), kAnchorShiftLeast, kAnchorShiftMost);
        auto anchorWith = [&](const cv::Mat& kernel) {
            if (kernel.empty()) synth = sharp;
            else cv::filter2D(sharp, synth, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            std::vector<cv::Point2f> anchored = projected;
            std::vector<uint8_t> status;
            std::vector<float> err;
            cv::calcOpticalFlowPyrLK(synth, gray(roi), projected, anchored, status, err, cv::Size(15, 15), code ? 1 : 2,
                                     cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03),
                                     cv::OPTFLOW_USE_INITIAL_FLOW, kAnchorMinEigen);
            tp.clear();
            fp.clear();
            for (size_t i = 0; i < projected.size(); ++i) {
                cv::Point2f d = anchored[i] - projected[i];
                // A point the frame shows unlike the picture there (glare, a hand) is not anchored.
                if (!status[i] || d.x * d.x + d.y * d.y > reach * reach || err[i] > kAnchorMismatch) continue;
                if (projected[i].x < 0 || projected[i].y < 0 || projected[i].x >= roi.width || projected[i].y >= roi.height) continue;
                tp.push_back(own[i]);
                fp.push_back(anchored[i] + cv::Point2f(float(roi.x), float(roi.y)));
            }
        };
        anchorWith(f->soften);
        // Few points held: the camera may have begun to smear or lose focus
        // (or stopped). A fit off by a few pixels looks softened too, so the
        // kernel is taken only when it anchors nearly as many points or more.
        // Held well, the fit is close and the estimate fair: taken now and then.
        bool weak = tp.size() * 4 < own.size();
        if (weak || ++f->sinceSoften >= kSoftenEvery) {
            f->sinceSoften = 0;
            cv::Mat other = SofteningOf(sharp, gray(roi));
            if (other.data != f->soften.data) {
                if (!weak) {
                    f->soften = other;
                } else {
                    std::vector<cv::Point2f> tp0 = tp, fp0 = fp;
                    anchorWith(other);
                    if (tp.size() * 5 >= tp0.size() * 4) f->soften = other;
                    else tp.swap(tp0), fp.swap(fp0);
                }
            }
        }
        Outline better;
        Follow kept;
        cv::Mat hb;
        if (Solve(t, tp, fp, size, kMinInliers, &better, &kept, &hb)) {
            *outline = better;
            h = hb;
            f->targetPoints = std::move(kept.targetPoints);
            f->framePoints = std::move(kept.framePoints);
        }
    }

    void Rebuild() {
        index.Clear();
        codeIndex.Clear();
        for (const auto& t : targets) {
            const auto& m = t->impl();
            bool usable = m.descriptors.cols == vision::DescriptorIndex::kBytes && m.descriptors.isContinuous();
            bool picture = usable && m.kind == TargetKind::Picture, code = usable && m.kind == TargetKind::Code;
            index.Add(picture ? m.descriptors.ptr<uint8_t>() : nullptr, picture ? m.descriptors.rows : 0);
            codeIndex.Add(code ? m.descriptors.ptr<uint8_t>() : nullptr, code ? m.descriptors.rows : 0);
        }
        candidates.assign(targets.size(), Candidates{});
        toCanon.assign(targets.size(), cv::Mat());
        for (size_t t = 0; t < targets.size(); ++t) {
            const auto& m = targets[t]->impl();
            if (m.kind == TargetKind::Code && m.codeBox.size() == 4) toCanon[t] = cv::getPerspectiveTransform(m.codeBox, Canon());
        }
        cardLooks.assign(targets.size(), {});
        for (size_t t = 0; t < targets.size(); ++t) {
            const auto& m = targets[t]->impl();
            if (m.kind != TargetKind::Code || m.gray.empty()) continue;
            cv::Mat small;
            cv::resize(m.gray, small, cv::Size(kCardSide, kCardSide), 0, 0, cv::INTER_AREA);
            small.convertTo(small, CV_32F);
            for (const cv::Mat& k : CardKernels()) {
                cv::Mat soft = small.clone();
                if (!k.empty()) cv::filter2D(small, soft, -1, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
                cardLooks[t].push_back(soft);
            }
        }
        // What all codes share (the margin, the corner squares) says nothing about
        // which one it is: taken out of each, and of a card before it is compared.
        cardCommon.clear();
        int codes = 0;
        for (auto& looks : cardLooks) codes += !looks.empty();
        for (size_t k = 0; codes > 1 && k < CardKernels().size(); ++k) {
            cv::Mat sum(kCardSide, kCardSide, CV_32F, cv::Scalar(0));
            for (auto& looks : cardLooks)
                if (!looks.empty()) sum += looks[k];
            sum /= codes;
            cardCommon.push_back(sum);
            for (auto& looks : cardLooks)
                if (!looks.empty()) looks[k] -= sum;
        }
        if (codes < 2) cardLooks.assign(targets.size(), {});
    }
    std::vector<cv::Mat> cardCommon;  // per kernel

    // A printed code on its white card, too smeared to read and its squares too
    // soft to match as features: the card is still a bright four-sided shape
    // with dark inside. Taken back upright and compared, softened every way a
    // camera smears, with every code loaded in each of its four turns, it is the
    // code it clearly resembles most.
    static constexpr int kCardSide = 64;
    std::vector<std::vector<cv::Mat>> cardLooks;  // per code target, one per kernel
    static const std::vector<cv::Mat>& CardKernels() {
        static const std::vector<cv::Mat> kernels = vision::SmearKernels({0.8, 1.6}, {3, 5});
        return kernels;
    }
    void SearchCodesByCards(cv::Size frameSize, std::vector<bool>& seen, std::vector<Outline>& outlines) {
        size_t n = targets.size();
        bool wanted = false;
        for (size_t t = 0; t < n; ++t) wanted |= !seen[t] && !cardLooks[t].empty();
        if (!wanted) return;
        cv::threshold(gray, cardMask, kCardBright, 255, cv::THRESH_BINARY);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(cardMask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        double frameArea = double(frameSize.area());
        for (auto& contour : contours) {
            double area = cv::contourArea(contour);
            if (area < 0.01 * frameArea || area > 0.6 * frameArea) continue;
            std::vector<cv::Point> hull, poly;
            cv::convexHull(contour, hull);
            double length = cv::arcLength(hull, true);
            for (double eps = 0.02; eps < 0.1 && poly.size() != 4; eps += 0.02) cv::approxPolyDP(hull, poly, eps * length, true);
            if (poly.size() != 4 || area < 0.8 * cv::contourArea(poly)) continue;
            std::vector<cv::Point2f> quad;
            for (auto& p : poly) quad.emplace_back(float(p.x), float(p.y));
            // Clockwise on screen, as the target's corners are.
            cv::Point2f a = quad[1] - quad[0], b = quad[2] - quad[1];
            if (a.x * b.y - a.y * b.x < 0) std::swap(quad[1], quad[3]);
            std::vector<cv::Point2f> square = {{0, 0}, {float(kCardSide), 0}, {float(kCardSide), float(kCardSide)}, {0, float(kCardSide)}};
            cv::Mat card;
            cv::warpPerspective(gray, card, cv::getPerspectiveTransform(quad, square), cv::Size(kCardSide, kCardSide),
                                cv::INTER_AREA, cv::BORDER_REPLICATE);
            card.convertTo(card, CV_32F);
            cv::Scalar mean, dev;
            cv::meanStdDev(card, mean, dev);
            if (dev[0] < 30) continue;  // no dark inside: a bare card, a lamp's glare
            int best = -1, bestTurn = 0;
            float bestScore = -1, second = -1;
            cv::Mat turned, score;
            for (int turn = 0; turn < 4; ++turn) {
                if (turn == 0) turned = card;
                else cv::rotate(turned, turned, cv::ROTATE_90_CLOCKWISE);
                for (size_t t = 0; t < n; ++t) {
                    if (seen[t] || cardLooks[t].empty()) continue;
                    float mine = -1;
                    for (size_t k = 0; k < cardLooks[t].size(); ++k) {
                        cv::matchTemplate(turned - cardCommon[k], cardLooks[t][k], score, cv::TM_CCOEFF_NORMED);
                        mine = std::max(mine, score.at<float>(0, 0));
                    }
                    if (mine > bestScore) {
                        if (best != int(t)) second = bestScore;
                        bestScore = mine, best = int(t), bestTurn = turn;
                    } else if (int(t) != best) {
                        second = std::max(second, mine);
                    }
                }
            }
            if (best < 0 || bestScore < kCardLikeness || bestScore - second < kCardMargin) continue;
            // The card's corner that the best turn brought to the top left is the target's.
            std::vector<cv::Point2f> corners(4);
            for (int i = 0; i < 4; ++i) corners[size_t(i)] = quad[size_t((i + 4 - bestTurn) % 4)];
            size_t t = size_t(best);
            const auto& ti = targets[t]->impl();
            std::vector<cv::Point2f> whole = {{0, 0}, {float(ti.width), 0}, {float(ti.width), float(ti.height)}, {0, float(ti.height)}};
            cv::Mat h = cv::getPerspectiveTransform(whole, corners);
            if (!vision::Plausible(h, {ti.width, ti.height}, frameSize, &outlines[t])) continue;
            seen[t] = true;
            follows[t].sinceCheck = 0;
            if (options.followBetweenFrames) {
                std::vector<cv::Point2f> codeQuad;
                cv::perspectiveTransform(ti.codeBox, codeQuad, h);
                PointsOnCode(h, codeQuad, &follows[t]);
            }
        }
    }
    cv::Mat cardMask;

    // Every code's own square, the same for all: feature matches of all codes
    // meet there.
    static std::vector<cv::Point2f> Canon() { return {{0, 0}, {kCanonSide, 0}, {kCanonSide, kCanonSide}, {0, kCanonSide}}; }
    std::vector<cv::Mat> toCanon;  // per code target: its picture -> the common square

    // Codes the locator did not find, found by their features instead: the
    // matches of all codes fitted together locate a code, which is then read
    // upright; a code too smeared to read counts when it looks like one code
    // loaded and clearly unlike the others. Up to two codes a frame.
    void SearchCodesByFeatures(cv::Size frameSize, std::vector<bool>& seen, std::vector<Outline>& outlines) {
        size_t n = targets.size();
        std::vector<cv::Point2f> tp, fp;
        for (size_t t = 0; t < n; ++t) {
            if (seen[t] || toCanon[t].empty() || candidates[t].targetPoints.empty()) continue;
            std::vector<cv::Point2f> c;
            cv::perspectiveTransform(candidates[t].targetPoints, c, toCanon[t]);
            tp.insert(tp.end(), c.begin(), c.end());
            fp.insert(fp.end(), candidates[t].framePoints.begin(), candidates[t].framePoints.end());
        }
        for (int round = 0; round < 2 && int(tp.size()) >= kCodeMinInliers; ++round) {
            pairs.resize(tp.size());
            for (size_t i = 0; i < tp.size(); ++i) pairs[i] = {tp[i].x, tp[i].y, fp[i].x, fp[i].y};
            if (!vision::AnyHomographyConsensus(pairs, kCodeMinInliers, kConsensusTolerance, kConsensusRounds)) return;
            std::vector<uint8_t> mask;
            // Most of these matches are wrong (squares match squares anywhere), so more rounds.
            cv::Mat h = cv::findHomography(tp, fp, cv::RANSAC, kFitTolerance, mask, 4000, 0.999);
            if (h.empty() || std::count(mask.begin(), mask.end(), 1) < kCodeMinInliers) return;
            std::vector<cv::Point2f> quad;
            cv::perspectiveTransform(Canon(), quad, h);
            std::string text = vision::ReadCodeAt(gray, quad);
            int chosen = -1;
            for (size_t t = 0; t < n && chosen < 0; ++t)
                if (!seen[t] && !toCanon[t].empty() && !text.empty() && targets[t]->codeText() == text) chosen = int(t);
            if (chosen < 0 && text.empty()) {
                float best = 0, second = 0;
                for (size_t t = 0; t < n; ++t) {
                    if (seen[t] || toCanon[t].empty()) continue;
                    float r = vision::Resemblance(gray, h * toCanon[t], targets[t]->impl());
                    if (r > best) second = best, best = r, chosen = int(t);
                    else second = std::max(second, r);
                }
                if (best < kCodeResemblance || best - second < kCodeMargin) chosen = -1;
            }
            if (chosen >= 0) {
                size_t t = size_t(chosen);
                cv::Mat ht = h * toCanon[t];
                const auto& ti = targets[t]->impl();
                if (vision::Plausible(ht, {ti.width, ti.height}, frameSize, &outlines[t])) {
                    seen[t] = true;
                    follows[t].sinceCheck = 0;
                    if (options.followBetweenFrames) PointsOnCode(ht, quad, &follows[t]);
                }
            }
            // The next round on what this code did not explain.
            std::vector<cv::Point2f> tp2, fp2;
            for (size_t i = 0; i < mask.size(); ++i)
                if (!mask[i]) tp2.push_back(tp[i]), fp2.push_back(fp[i]);
            tp.swap(tp2);
            fp.swap(fp2);
        }
    }

    // Every picture target not seen yet: features of the frame matched against
    // all targets at once, then a fit for each target they point to.
    void SearchPictures(cv::Size frameSize, std::vector<bool>& seen, std::vector<Outline>& outlines, int budget) {
        size_t n = targets.size();
        orb->detect(gray, detected);
        SpreadOver(frameSize, budget);
        orb->compute(gray, keypoints, descriptors);
        if (descriptors.rows < 2 || descriptors.cols != vision::DescriptorIndex::kBytes || !descriptors.isContinuous())
            return;
        skip.assign(n, 0);
        for (size_t t = 0; t < n; ++t) skip[t] = seen[t];
        index.NearestTwo(descriptors.ptr<uint8_t>(), descriptors.rows, skip, nearest);
        for (auto& c : candidates) c.Clear();
        for (size_t q = 0; q < nearest.size(); ++q) {
            const vision::TwoBest& b = nearest[q];
            if (b.best < 0) continue;
            int who = index.owner(b.best);
            // A feature two targets share (a common header) says nothing about which one it is,
            // so the runner-up only counts when it belongs to another target.
            bool sameOwner = b.second >= 0 && index.owner(b.second) == who;
            if (!sameOwner && b.second >= 0 && b.bestDistance > 0.8f * b.secondDistance) continue;
            if (b.bestDistance > 64) continue;
            const auto& ti = targets[size_t(who)]->impl();
            size_t row = size_t(index.row(b.best));
            auto& c = candidates[size_t(who)];
            c.targetPoints.push_back(ti.points[row]);
            c.framePoints.push_back(keypoints[q].pt);
        }
        // Codes share their layout (corner squares, timing rows), so no runner-up
        // test between them: a close match is kept, their reading tells them apart.
        if (!codeIndex.empty()) {
            codeIndex.NearestTwo(descriptors.ptr<uint8_t>(), descriptors.rows, skip, nearest);
            for (size_t q = 0; q < nearest.size(); ++q) {
                const vision::TwoBest& b = nearest[q];
                if (b.best < 0 || b.bestDistance > kCodeMatchDistance) continue;
                size_t who = size_t(codeIndex.owner(b.best));
                candidates[who].targetPoints.push_back(targets[who]->impl().points[size_t(codeIndex.row(b.best))]);
                candidates[who].framePoints.push_back(keypoints[q].pt);
            }
        }
        for (size_t t = 0; t < n; ++t) {
            if (seen[t] || targets[t]->kind() != TargetKind::Picture) continue;
            auto& c = candidates[t];
            auto& f = follows[t];
            if (!Solve(t, c.targetPoints, c.framePoints, frameSize, kMinInliers, &outlines[t], &f)) continue;
            Refine(t, keypoints, descriptors, frameSize, &outlines[t], &f);
            float looks = vision::Resemblance(gray, HomographyOf(t, outlines[t]), targets[t]->impl());
            if (looks < kMinResemblance) {
                f.targetPoints.clear();
                f.framePoints.clear();
                continue;
            }
            seen[t] = true;
            f.sinceCheck = 0;
        }
    }

    // A code just read is then followed like a picture, by corners inside its
    // square carried back onto the target picture: reading it again on every
    // frame costs many times more.
    void PointsOnCode(const cv::Mat& h, const std::vector<cv::Point2f>& quad, Follow* f) {
        codeMask.create(gray.size(), CV_8U);
        codeMask.setTo(0);
        cv::Point corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = cv::Point(cvRound(quad[size_t(i)].x), cvRound(quad[size_t(i)].y));
        cv::fillConvexPoly(codeMask, corners, 4, cv::Scalar(255));
        cv::goodFeaturesToTrack(gray, f->framePoints, kCodePoints, 0.01, 4, codeMask);
        f->targetPoints.clear();
        if (!f->framePoints.empty()) cv::perspectiveTransform(f->framePoints, f->targetPoints, h.inv());
    }

    cv::Mat HomographyOf(size_t t, const Outline& outline) const {
        const auto& m = targets[t]->impl();
        std::vector<cv::Point2f> corners = {{0, 0}, {float(m.width), 0}, {float(m.width), float(m.height)}, {0, float(m.height)}};
        std::vector<cv::Point2f> at;
        for (auto& c : outline) at.emplace_back(c.x, c.y);
        return cv::getPerspectiveTransform(corners, at);
    }

    // The first fit may rest on one corner of the picture; match again near where
    // each of its points should now lie, over the whole picture, and fit again.
    void Refine(size_t t, const std::vector<cv::KeyPoint>& kps, const cv::Mat& desc, cv::Size frameSize, Outline* outline,
                Follow* f) {
        const auto& m = targets[t]->impl();
        std::vector<cv::Point2f> corners = {{0, 0}, {float(m.width), 0}, {float(m.width), float(m.height)}, {0, float(m.height)}};
        std::vector<cv::Point2f> seenAt;
        for (auto& c : *outline) seenAt.emplace_back(c.x, c.y);
        cv::Mat h = cv::getPerspectiveTransform(corners, seenAt);
        std::vector<cv::Point2f> projected;
        cv::perspectiveTransform(m.points, projected, h);
        constexpr float cell = 16, radius = 8;
        int cols = int(frameSize.width / cell) + 1, rows = int(frameSize.height / cell) + 1;
        std::vector<std::vector<int>> grid(size_t(cols) * size_t(rows));
        for (int i = 0; i < int(kps.size()); ++i) {
            int cx = std::clamp(int(kps[i].pt.x / cell), 0, cols - 1), cy = std::clamp(int(kps[i].pt.y / cell), 0, rows - 1);
            grid[size_t(cy) * size_t(cols) + size_t(cx)].push_back(i);
        }
        std::vector<cv::Point2f> tp, fp;
        for (size_t j = 0; j < projected.size(); ++j) {
            cv::Point2f p = projected[j];
            int best = -1, bestDist = 50;
            for (int gy = int((p.y - radius) / cell); gy <= int((p.y + radius) / cell); ++gy)
                for (int gx = int((p.x - radius) / cell); gx <= int((p.x + radius) / cell); ++gx) {
                    if (gx < 0 || gy < 0 || gx >= cols || gy >= rows) continue;
                    for (int i : grid[size_t(gy) * size_t(cols) + size_t(gx)]) {
                        cv::Point2f d = kps[i].pt - p;
                        if (d.x * d.x + d.y * d.y > radius * radius) continue;
                        int dist = cv::hal::normHamming(desc.ptr<uint8_t>(i), m.descriptors.ptr<uint8_t>(int(j)), desc.cols);
                        if (dist < bestDist) {
                            bestDist = dist;
                            best = i;
                        }
                    }
                }
            if (best >= 0) {
                tp.push_back(m.points[j]);
                fp.push_back(kps[best].pt);
            }
        }
        Outline better;
        Follow kept;
        if (int(tp.size()) > int(f->targetPoints.size()) && Solve(t, tp, fp, frameSize, kMinInliers, &better, &kept)) {
            *outline = better;
            f->targetPoints = std::move(kept.targetPoints);
            f->framePoints = std::move(kept.framePoints);
        }
    }

    bool Solve(size_t t, const std::vector<cv::Point2f>& tp, const std::vector<cv::Point2f>& fp, cv::Size frameSize,
               int minInliers, Outline* outline, Follow* keep, cv::Mat* fit = nullptr) {
        if (int(tp.size()) < minInliers) return false;
        pairs.resize(tp.size());
        for (size_t i = 0; i < tp.size(); ++i) pairs[i] = {tp[i].x, tp[i].y, fp[i].x, fp[i].y};
        if (!vision::AnyHomographyConsensus(pairs, minInliers, kConsensusTolerance, kConsensusRounds)) return false;
        std::vector<uint8_t> mask;
        cv::Mat h = cv::findHomography(tp, fp, cv::RANSAC, kFitTolerance, mask, 500, 0.995);
        if (h.empty()) return false;
        int inliers = 0;
        for (auto m : mask) inliers += m != 0;
        if (inliers < minInliers) return false;
        const auto& m = targets[t]->impl();
        if (!vision::Plausible(h, {m.width, m.height}, frameSize, outline)) return false;
        if (fit) *fit = h;
        if (keep) {
            keep->targetPoints.clear();
            keep->framePoints.clear();
            for (size_t i = 0; i < mask.size(); ++i)
                if (mask[i]) {
                    keep->targetPoints.push_back(tp[i]);
                    keep->framePoints.push_back(fp[i]);
                }
        }
        return true;
    }
};

Recognizer::Recognizer() : Recognizer(Options{}) {}
Recognizer::Recognizer(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }
Recognizer::~Recognizer() = default;

void Recognizer::SetTargets(std::vector<TargetPtr> targets) {
    std::vector<State> states(targets.size());
    std::vector<Impl::Follow> follows(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        for (size_t j = 0; j < impl_->targets.size(); ++j)
            if (impl_->targets[j] == targets[i]) {
                states[i] = impl_->states[j];
                follows[i] = impl_->follows[j];
            }
    impl_->targets = std::move(targets);
    impl_->states = std::move(states);
    impl_->follows = std::move(follows);
    impl_->Rebuild();
}

const std::vector<TargetPtr>& Recognizer::targets() const { return impl_->targets; }

void Recognizer::SetThreadCount(int threads) { cv::setNumThreads(threads > 0 ? threads : -1); }

void Recognizer::Reset() {
    for (auto& s : impl_->states) s = State{};
    for (auto& f : impl_->follows) f = Impl::Follow{};
    impl_->previous.release();
    impl_->gray.release();
    impl_->framesSinceSearch = 1 << 20;
}

const std::vector<Recognizer::State>& Recognizer::Process(const CameraFrame& frame) {
    Impl& m = *impl_;
    const Options& o = m.options;
    if (frame.empty() || frame.rgb.size() < size_t(frame.width) * frame.height * 3) return m.states;
    vision::GrayOf(frame, m.gray, m.scratch);
    const cv::Mat& gray = m.gray;
    cv::Size size(frame.width, frame.height);
    size_t n = m.targets.size();
    std::vector<bool> seen(n, false);
    std::vector<Outline> outlines(n);

    // Follow what was seen in the last frame.
    bool anyFollowed = false;
    if (o.followBetweenFrames && !m.previous.empty() && m.previous.size() == gray.size()) {
        for (size_t t = 0; t < n; ++t) {
            auto& f = m.follows[t];
            if (!f.active || int(f.framePoints.size()) < kMinInliers) continue;
            if (m.FollowOne(t, size, &outlines[t])) {
                seen[t] = true;
                anyFollowed = true;
            }
        }
    }

    // Search: always without following, else when nothing is followed or now and then.
    bool trackedUnfollowed = false;
    // Also while a target is half found (seen, not yet tracked), so its streak goes on.
    for (size_t t = 0; t < n; ++t)
        trackedUnfollowed |= (m.states[t].tracked && !seen[t]) || (!m.states[t].tracked && m.follows[t].seenStreak > 0);
    bool search = !o.followBetweenFrames || !anyFollowed || trackedUnfollowed || ++m.framesSinceSearch >= o.searchEvery;
    bool anyCode = std::any_of(m.targets.begin(), m.targets.end(),
                               [](const TargetPtr& t) { return t->kind() == TargetKind::Code; });
    // Nothing in view, tracked or half found: a lighter search (fewer features,
    // one pass of the code locator) until something is seen; the next frame
    // then searches in full, so a first sighting costs nothing in time.
    bool idle = o.followBetweenFrames && !anyFollowed;
    for (size_t t = 0; t < n && idle; ++t) idle = !m.states[t].tracked && m.follows[t].seenStreak == 0;
    bool searchPictures = search, searchCodes = search && anyCode;
    if (search) {
        m.framesSinceSearch = 0;
        if ((!m.index.empty() || !m.codeIndex.empty()) && searchPictures) m.SearchPictures(size, seen, outlines, idle ? kIdleFeatures : kFrameFeatures);
        if (searchCodes) {
            for (auto& [text, quad] : vision::FindCodes(gray, idle)) {
                for (size_t t = 0; t < n; ++t) {
                    if (seen[t] || m.targets[t]->kind() != TargetKind::Code || m.targets[t]->codeText() != text) continue;
                    // The code's own square, widened to the whole target picture.
                    const auto& ti = m.targets[t]->impl();
                    cv::Mat h = cv::getPerspectiveTransform(ti.codeBox, quad);
                    if (!vision::Plausible(h, {ti.width, ti.height}, size, &outlines[t])) continue;
                    seen[t] = true;
                    if (o.followBetweenFrames) m.PointsOnCode(h, quad, &m.follows[t]);
                }
            }
            if (searchPictures && !m.codeIndex.empty()) m.SearchCodesByFeatures(size, seen, outlines);
            m.SearchCodesByCards(size, seen, outlines);
        }
    }

    // Two pictures in one place: a feature they share (a common header) let the
    // weaker one through. The one with more agreeing points is the one there.
    auto centreOf = [](const Outline& o) {
        return cv::Point2f((o[0].x + o[1].x + o[2].x + o[3].x) / 4, (o[0].y + o[1].y + o[2].y + o[3].y) / 4);
    };
    auto polygon = [](const Outline& o) {
        std::vector<cv::Point2f> p;
        for (auto& c : o) p.emplace_back(c.x, c.y);
        return p;
    };
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) {
            if (a == b || !seen[a] || !seen[b] || m.targets[a]->kind() != TargetKind::Picture ||
                m.targets[b]->kind() != TargetKind::Picture)
                continue;
            if (cv::pointPolygonTest(polygon(outlines[a]), centreOf(outlines[b]), false) < 0) continue;
            size_t weaker = m.follows[a].targetPoints.size() >= m.follows[b].targetPoints.size() ? b : a;
            seen[weaker] = false;
        }

    for (size_t t = 0; t < n; ++t) {
        auto& s = m.states[t];
        auto& f = m.follows[t];
        // A target neither followed nor searched for this frame keeps its streaks.
        bool searchedForIt = m.targets[t]->kind() == TargetKind::Code ? searchCodes : searchPictures;
        if (!searchedForIt && !f.active) continue;
        s.seen = seen[t];
        if (seen[t]) {
            f.seenStreak++;
            f.missStreak = 0;
            f.active = o.followBetweenFrames;
            s.outline = outlines[t];
            const auto& ti = m.targets[t]->impl();
            s.pose = vision::PoseOf(outlines[t], {ti.width, ti.height}, size, o.horizontalFovDegrees);
            if (f.seenStreak >= o.framesToFind) s.tracked = true;
        } else {
            f.missStreak++;
            f.seenStreak = 0;
            f.active = false;
            f.framePoints.clear();
            f.targetPoints.clear();
            if (f.missStreak >= o.framesToLose) s.tracked = false;
        }
    }
    // The older buffer takes the next frame's grey.
    std::swap(m.previous, m.gray);
    return m.states;
}

}  // namespace platform
