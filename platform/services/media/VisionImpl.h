#pragma once

// OpenCV side of the image tracking; included by the platform's .cpp files only.
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/media/CameraFrame.h"
#include "platform/services/media/Recognizer.h"

namespace platform {

struct Picture;

struct TargetModel::Impl {
    std::string name;
    TargetKind kind = TargetKind::Picture;
    std::string codeText;
    int width = 0, height = 0;  // of the feature picture (the loaded one scaled)
    float scaleToFile = 1;      // feature picture pixels -> file pixels
    cv::Mat gray;               // feature picture (code targets: the file as loaded)
    cv::Mat look;               // a small, softened copy of it, to compare what a fit shows with
    std::vector<cv::Point2f> points;  // keypoints in feature-picture pixels
    std::vector<float> sizes;
    cv::Mat descriptors;              // ORB, one row per point
    std::vector<cv::Point2f> codeBox;  // code targets: the code's square in the picture
};

namespace vision {

// Grey, contrast-stretched picture of a frame, as features are computed on.
// Into `gray`, whose buffer (and `scratch`'s) is reused from frame to frame.
void GrayOf(const CameraFrame& frame, cv::Mat& gray, cv::Mat& scratch);
cv::Mat Normalised(const cv::Mat& gray);
// The detector used for targets and frames alike.
cv::Ptr<cv::ORB> MakeOrb(int features);
// A homography that maps a target onto a plausible quadrilateral of the frame.
bool Plausible(const cv::Mat& h, cv::Size target, cv::Size frame, Outline* outline);
// The text of the code whose square is `quad` in the frame (corners clockwise
// from its top-left), read upright; empty when it cannot be read.
std::string ReadCodeAt(const cv::Mat& gray, const std::vector<cv::Point2f>& quad);
// Every printed code that can be read: its text and its corners. `onePass`: the
// single-code locator only (a third cheaper; enough to notice a first code).
std::vector<std::pair<std::string, std::vector<cv::Point2f>>> FindCodes(const cv::Mat& gray, bool onePass = false);
// The ways a camera softens a picture, as kernels: none first, then defocus
// (Gaussians of these sigmas), then straight smears of these lengths at six angles.
std::vector<cv::Mat> SmearKernels(std::initializer_list<double> sigmas, std::initializer_list<int> lengths);
// A target's look: its picture small and softened, as Resemblance compares it.
cv::Mat LookOf(const cv::Mat& gray);
// How much of a target a fit shows: the frame taken back through `h` (target
// picture -> frame) onto the target's look, compared cell by cell with it. The
// share of the cells in view with detail that agree (0-1); a cell the frame
// shows flat (a hand, a glare) disagrees. 0 when too little is in view.
float Resemblance(const cv::Mat& frameGray, const cv::Mat& h, const TargetModel::Impl& target);
TargetPose PoseOf(const Outline& outline, cv::Size target, cv::Size frame, float fovDegrees);
// A decoded picture as a camera frame, and as grey for codes and targets.
FramePtr FrameOfPicture(const Picture& picture, int64_t index);
cv::Mat GrayOfPicture(const Picture& picture);

}  // namespace vision
}  // namespace platform
