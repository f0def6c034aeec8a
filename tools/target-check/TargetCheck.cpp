/*
 * Grades the pictures in a content folder's Targets and plays a camera source against them.
 * ScoreTargets loads each file into a model, measures the pictures with Score, then finds pairs
 * that could be confused: a descriptor index proposes them cheaply and Shared measures them in
 * full. Its list of models runs parallel to the report's targets, so one position serves both.
 * RunCamera loads the files again by itself, keeps those that load, and turns changes in the
 * recognizer's tracked state into events.
 */
#include "TargetCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/Files.h"
#include "platform/services/media/CameraSource.h"
#include "platform/services/media/DescriptorIndex.h"
#include "platform/services/media/Recognizer.h"
#include "platform/services/media/VisionImpl.h"

namespace targetcheck {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> TargetFiles(const std::string& contentDir) {
    // Every entry with a picture's name, whatever it is: the loader says why it refuses one.
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the names gathered so far, perhaps none, are returned.
    for (fs::directory_iterator it(fs::path(contentDir) / "Targets", ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") files.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting gives the same report and the same target positions
    // on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Takes 40 points for detail, 40 for spread and 20 for not repeating. With 300 features, spread
// 0.5 and a tenth of the features repeated: 0.4 * 0.5 + 0.4 * 0.625 + 0.2 * 0.8 = 0.61, so 61,
// with little detail as the one reason.
void Score(const platform::TargetModel& t, TargetScore& s) {
    const auto& m = t.impl();
    s.features = m.descriptors.rows;
    // Spread: features over a 6 x 6 grid, so a picture busy in one corner only scores low.
    constexpr int grid = 6;
    std::vector<int> cells(grid * grid, 0);
    for (auto& p : m.points) {
        // The clamp keeps a point on the right or bottom edge inside the grid: x equal to the
        // width would give column 6, one past the last.
        int cx = std::clamp(int(p.x * grid / m.width), 0, grid - 1), cy = std::clamp(int(p.y * grid / m.height), 0, grid - 1);
        cells[size_t(cy * grid + cx)]++;
    }
    // A cell counts from three features up, so a few stray ones do not pass for detail. 18 such
    // cells of 36 give 0.5.
    s.spread = float(std::count_if(cells.begin(), cells.end(), [](int c) { return c >= 3; })) / float(cells.size());
    // Self-similarity: a feature whose nearest other feature, away from its own
    // place, is almost the same descriptor, is a repeat (a pattern, a tiled weave).
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> knn;
    // The set is matched against itself, so one of the four neighbours is normally the feature
    // itself, at distance 0, which the loop below skips.
    matcher.knnMatch(m.descriptors, m.descriptors, knn, 4);
    int twins = 0;
    for (size_t i = 0; i < knn.size(); ++i)
        for (auto& d : knn[i]) {
            if (d.trainIdx == int(i)) continue;
            cv::Point2f a = m.points[i], b = m.points[size_t(d.trainIdx)];
            if (std::hypot(a.x - b.x, a.y - b.y) < 20) continue;  // the same spot at another scale
            // Stopping at the first twin counts a feature once at most, which keeps the share
            // between 0 and 1.
            if (d.distance <= 30) {
                ++twins;
                break;
            }
        }
    s.selfSimilar = knn.empty() ? 0 : float(twins) / float(knn.size());

    float detail = std::min(1.0f, float(s.features) / 600.0f);
    s.score = int(std::lround(100 * (0.4f * detail + 0.4f * std::min(1.0f, s.spread / 0.8f) +
                                     0.2f * (1 - std::min(1.0f, s.selfSimilar * 2)))));
    std::vector<std::string> why;
    // These limits are apart from the usable score, so a picture that passes can still carry a
    // reason.
    if (detail < 0.6f) why.push_back("little detail (" + std::to_string(s.features) + " features)");
    if (s.spread < 0.5f) why.push_back("detail in one part only (" + std::to_string(int(s.spread * 100)) + " % of the picture)");
    if (s.selfSimilar > 0.25f)
        why.push_back("repeating pattern (" + std::to_string(int(s.selfSimilar * 100)) + " % of features have a twin)");
    for (size_t i = 0; i < why.size(); ++i) s.reason += (i ? "; " : "") + why[i];
}

// Counts the features of a that find a clear partner in b and agree on one perspective mapping. 60
// that agree, between pictures of 400 and 900 features, give 60 / 400 = 0.15. The search runs from
// a to b only, so swapping the arguments can change the result.
float Shared(const platform::TargetModel& a, const platform::TargetModel& b) {
    const auto& ma = a.impl();
    const auto& mb = b.impl();
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    std::vector<std::vector<cv::DMatch>> knn;
    matcher.knnMatch(ma.descriptors, mb.descriptors, knn, 2);
    std::vector<cv::Point2f> pa, pb;
    for (auto& k : knn)
        if (k.size() == 2 && k[0].distance < 50 && k[0].distance < 0.8f * k[1].distance) {
            pa.push_back(ma.points[size_t(k[0].queryIdx)]);
            pb.push_back(mb.points[size_t(k[0].trainIdx)]);
        }
    // Four pairs already fix a homography, so a handful of chance matches could look like
    // agreement.
    if (pa.size() < 8) return 0;
    std::vector<uint8_t> mask;
    cv::Mat h = cv::findHomography(pa, pb, cv::RANSAC, 4.0, mask);
    if (h.empty()) return 0;
    int inliers = int(std::count(mask.begin(), mask.end(), 1));
    return float(inliers) / float(std::min(ma.descriptors.rows, mb.descriptors.rows));
}

}  // namespace

Report ScoreTargets(const std::string& contentDir, const Progress& progress) {
    Report r;
    std::vector<platform::TargetPtr> models;
    for (const std::string& file : TargetFiles(contentDir)) {
        TargetScore s;
        s.file = file;
        std::string error;
        auto t = platform::TargetModel::Load((fs::path(contentDir) / "Targets" / file).string(), file, &error);
        // Stored even when null, so that models[i] and r.targets[i] stay the same file; later
        // loops test for null before use.
        models.push_back(t);
        if (!t) {
            s.reason = error;
        } else if (t->kind() == platform::TargetKind::Code) {
            s.loaded = s.code = true;
            s.codeText = t->codeText();
            s.score = 100;
        } else {
            s.loaded = true;
            Score(*t, s);
            if (!s.usable() && s.reason.empty()) s.reason = "too little to recognise";
        }
        r.targets.push_back(s);
    }
    // Two codes with one text cannot be told apart at all.
    for (size_t i = 0; i < r.targets.size(); ++i)
        for (size_t j = i + 1; j < r.targets.size(); ++j) {
            const auto &a = r.targets[i], &b = r.targets[j];
            // Codes are compared by their text alone. The full share of 1 sorts them ahead of
            // partly alike pictures.
            if (a.code && b.code && a.codeText == b.codeText) r.alike.push_back({a.file, b.file, 1, true});
        }
    // Pictures: every descriptor of every picture in one index, so that each picture
    // asks once which others hold descriptors like its own; only those pairs are
    // compared in full (comparing every pair took minutes at a few hundred targets).
    platform::vision::DescriptorIndex index;
    // Files left out below make the two numberings drift apart: with a code at 0 and pictures at 1
    // and 2, index target 0 is model 1.
    std::vector<size_t> modelOf;  // index target -> position in models
    for (size_t i = 0; i < models.size(); ++i) {
        if (!models[i] || r.targets[i].code) continue;
        const cv::Mat& d = models[i]->impl().descriptors;
        // The index reads plain rows of kBytes each, so a matrix of another width or with gaps
        // between rows cannot go in. Skipping before both calls keeps modelOf in step with the
        // index.
        if (d.empty() || d.cols != platform::vision::DescriptorIndex::kBytes || !d.isContinuous()) continue;
        index.Add(d.ptr<uint8_t>(), d.rows);
        modelOf.push_back(i);
    }
    std::set<std::pair<size_t, size_t>> candidates;
    std::vector<platform::vision::TwoBest> nearest;
    for (size_t t = 0; t < modelOf.size(); ++t) {
        if (progress) progress(t + 1, modelOf.size());
        const cv::Mat& d = models[modelOf[t]]->impl().descriptors;
        std::vector<uint8_t> skip(modelOf.size(), 0);
        // Without this each descriptor would find itself first, at distance 0.
        skip[t] = 1;
        index.NearestTwo(d.ptr<uint8_t>(), d.rows, skip, nearest);
        std::map<size_t, int> votes;
        for (const auto& n : nearest) {
            if (n.best >= 0 && n.bestDistance < 50) ++votes[size_t(index.owner(n.best))];
            // The second vote lets one descriptor point to two pictures. If both neighbours belong
            // to the same picture it gets one vote, not two.
            if (n.second >= 0 && n.secondDistance < 50 && index.owner(n.second) != index.owner(n.best))
                ++votes[size_t(index.owner(n.second))];
        }
        // The full comparison needs 8 matches to find anything.
        for (auto [other, count] : votes)
            if (count >= 8) candidates.insert(std::minmax(modelOf[t], modelOf[other]));
    }
    for (auto [i, j] : candidates) {
        // Shared depends on its direction, so the better of the two counts. A share of 0.2 is
        // listed as a note, 0.4 as too alike.
        float shared = std::max(Shared(*models[i], *models[j]), Shared(*models[j], *models[i]));
        if (shared >= 0.12f) r.alike.push_back({r.targets[i].file, r.targets[j].file, shared, shared >= 0.35f});
    }
    std::sort(r.alike.begin(), r.alike.end(), [](const Alike& x, const Alike& y) { return x.shared > y.shared; });
    return r;
}

Timeline RunCamera(const std::string& contentDir, const std::string& source, const std::string& annotateDir) {
    Timeline tl;
    std::vector<platform::TargetPtr> models;
    // Files that fail to load are dropped here, so that states[i] from the recognizer belongs to
    // models[i].
    for (const std::string& file : TargetFiles(contentDir))
        if (auto t = platform::TargetModel::Load((fs::path(contentDir) / "Targets" / file).string(), file)) models.push_back(t);
    auto cam = platform::CameraSource::Open(source, false);
    if (cam->status() != platform::CameraStatus::Running) {
        tl.error = cam->reason();
        return tl;
    }
    double rate = cam->frameRate() > 0 ? cam->frameRate() : 30;
    if (std::string why; !annotateDir.empty() && !platform::Files::CreateDirectories(annotateDir, &why)) {
        tl.error = "cannot make the folder " + annotateDir + ": " + why;
        return tl;
    }
    platform::Recognizer rec;
    rec.SetTargets(models);
    std::vector<bool> was(models.size(), false);
    // A device has no end; stop it after a minute.
    int64_t limit = cam->frameRate() > 0 ? INT64_MAX : int64_t(60 * rate);
    for (int64_t k = 0; k < limit; ++k) {
        // Time comes from the count of polls, not a clock, and also advances when a poll brings no
        // frame. At 10 frames a second, poll 4 is 0.40 s.
        double at = double(k) / rate;
        platform::FramePtr f = cam->Poll(at);
        if (cam->status() != platform::CameraStatus::Running) {
            // Reaching the end is the normal way out; another stop leaves its reason, beside the
            // events gathered so far.
            if (cam->status() != platform::CameraStatus::Ended) tl.error = cam->reason();
            break;
        }
        if (!f) continue;
        ++tl.frames;
        const auto& states = rec.Process(*f);
        bool any = false;
        for (size_t i = 0; i < states.size(); ++i) {
            // Outlined only where it is in this very frame, not where it was.
            any |= states[i].tracked && states[i].seen;
            if (states[i].tracked != was[i]) tl.events.push_back({f->index, at, models[i]->name(), states[i].tracked});
            was[i] = states[i].tracked;
        }
        if (annotateDir.empty() || !any) continue;
        // This Mat only borrows the frame's bytes. The cast is sound because cvtColor reads from
        // it and all drawing goes to bgr.
        cv::Mat rgb(f->height, f->width, CV_8UC3, const_cast<uint8_t*>(f->rgb.data())), bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        for (size_t i = 0; i < states.size(); ++i) {
            if (!states[i].tracked || !states[i].seen) continue;
            std::vector<cv::Point> poly;
            for (auto& c : states[i].outline) poly.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
            cv::polylines(bgr, poly, true, cv::Scalar(0, 255, 0), 3, cv::LINE_AA);
            cv::circle(bgr, poly[0], 6, cv::Scalar(0, 0, 255), -1, cv::LINE_AA);  // the picture's top-left
            std::string label = fs::path(models[i]->name()).stem().string();
            cv::Point at2 = poly[0] + cv::Point(8, -8);
            // Thick black under thin white keeps the name legible on light and dark ground alike.
            cv::putText(bgr, label, at2, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
            cv::putText(bgr, label, at2, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
        }
        char name[40];
        std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(f->index));
        cv::imwrite((fs::path(annotateDir) / name).string(), bgr);
    }
    return tl;
}

}  // namespace targetcheck
