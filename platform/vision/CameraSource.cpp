/*
 * Delivers camera pictures as RGB frames from a capture device, a video file or a folder of
 * pictures. Open picks the kind of source from a text and returns an object even on failure, whose
 * status and reason say what went wrong. Callers then Poll with a time in seconds and get a frame,
 * or null if there is nothing new. Files and folders work out the wanted frame from that time,
 * while a device ignores it and hands over the newest picture from its own capture thread.
 */
#include "platform/vision/CameraSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

const char* ToString(CameraStatus s) {
    switch (s) {
        case CameraStatus::Off: return "off";
        case CameraStatus::Running: return "running";
        case CameraStatus::Ended: return "ended";
        case CameraStatus::NoDevice: return "no camera";
        case CameraStatus::DeviceBusy: return "camera busy";
        case CameraStatus::PermissionDenied: return "permission denied";
        case CameraStatus::CannotOpen: return "cannot open";
        case CameraStatus::Vanished: return "camera gone";
    }
    return "?";
}

namespace {

namespace fs = std::filesystem;

FramePtr FromBgr(const cv::Mat& bgr, int64_t index) {
    auto f = std::make_shared<CameraFrame>();
    cv::Mat rgb;
    if (bgr.channels() == 1) cv::cvtColor(bgr, rgb, cv::COLOR_GRAY2RGB);
    else if (bgr.channels() == 4) cv::cvtColor(bgr, rgb, cv::COLOR_BGRA2RGB);
    else cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    f->width = rgb.cols;
    f->height = rgb.rows;
    f->index = index;
    // The matrix made by cvtColor has no gaps between rows, so it can be copied in one run. The
    // frame owns its copy and outlives the matrix.
    f->rgb.assign(rgb.data, rgb.data + rgb.total() * 3);
    return f;
}

int64_t FrameIndexAt(double seconds, double rate) {
    // The small addition makes up for rounding: 0.29 * 100 comes out just under 29 and would
    // otherwise give frame 28. Times below zero count as 0.
    return static_cast<int64_t>(std::floor(std::max(0.0, seconds) * rate + 1e-6));
}

class FailedSource : public CameraSource {
public:
    FailedSource(std::string spec, CameraStatus s, std::string reason) {
        spec_ = std::move(spec);
        SetStatus(s, std::move(reason));
    }
    FramePtr Poll(double) override { return nullptr; }
};

class FolderSource : public CameraSource {
public:
    FolderSource(std::string spec, std::string dir, double rate, bool loop) : dir_(std::move(dir)), loop_(loop) {
        spec_ = std::move(spec);
        rate_ = rate;
        // With an error code, a folder that cannot be opened is reported through the status below
        // and does not throw.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir_, ec)) {
            std::string ext = e.path().extension().string();
            // Lower-cased so that names ending in .JPG are found too.
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp") files_.push_back(e.path().string());
        }
        // A directory lists its entries in no fixed order. The sort is by text, so 10.png comes
        // before 2.png unless numbers have leading zeros.
        std::sort(files_.begin(), files_.end());
        count_ = static_cast<int64_t>(files_.size());
        if (ec) SetStatus(CameraStatus::CannotOpen, "cannot list the folder: " + ec.message());
        else if (files_.empty()) SetStatus(CameraStatus::CannotOpen, "no pictures in the folder");
        else SetStatus(CameraStatus::Running);
    }

    FramePtr Poll(double seconds) override {
        if (status_ != CameraStatus::Running) return nullptr;
        int64_t i = FrameIndexAt(seconds, rate_);
        if (i >= count_) {
            if (!loop_) {
                SetStatus(CameraStatus::Ended);
                return nullptr;
            }
            // With 5 pictures at a rate of 10, 0.73 seconds asks for index 7, which becomes 2. The
            // count is not zero here, because an empty folder does not reach the running state.
            i %= count_;
        }
        // The same picture is not handed out twice in a row, so a looping folder with one picture
        // yields a single frame.
        if (i == last_) return nullptr;
        cv::Mat img = cv::imread(files_[static_cast<size_t>(i)], cv::IMREAD_COLOR);
        if (img.empty()) {
            // Tells a file deleted since the folder was listed from one that cannot be decoded.
            // Either way the source stops, as later polls see the changed status.
            bool gone = !fs::exists(files_[static_cast<size_t>(i)]);
            SetStatus(gone ? CameraStatus::Vanished : CameraStatus::CannotOpen,
                      (gone ? "frame is gone: " : "not a picture: ") + files_[static_cast<size_t>(i)]);
            return nullptr;
        }
        last_ = i;
        return FromBgr(img, i);
    }

private:
    std::string dir_;
    bool loop_;
    std::vector<std::string> files_;
    int64_t last_ = -1;
};

// Reads the video strictly forwards up to the frame the time asks for. Looping reopens the file,
// and base_ counts the frames of earlier passes so that frame indexes keep rising.
class VideoFileSource : public CameraSource {
public:
    VideoFileSource(std::string path, bool loop) : path_(std::move(path)), loop_(loop) {
        spec_ = path_;
        if (!Reopen()) {
            SetStatus(CameraStatus::CannotOpen, "not a video this build can play");
            return;
        }
        rate_ = cap_.get(cv::CAP_PROP_FPS);
        // Written as a negated range so that a rate that is not a number also falls back to 25.
        if (!(rate_ > 0 && rate_ < 1000)) rate_ = 25;
        count_ = std::max<int64_t>(0, static_cast<int64_t>(cap_.get(cv::CAP_PROP_FRAME_COUNT)));
        SetStatus(CameraStatus::Running);
    }

    FramePtr Poll(double seconds) override {
        if (status_ != CameraStatus::Running) return nullptr;
        int64_t want = FrameIndexAt(seconds, rate_) - base_;
        if (want == last_) return nullptr;
        cv::Mat img;
        // Frames skipped between two polls are read and dropped: at 25 a second, a poll at 0.2
        // seconds after frame 2 reads 3, 4 and 5 and returns 5.
        while (last_ < want) {
            if (!cap_.read(img) || img.empty()) {
                // If a pass ends before giving a single frame, reopening would repeat without end,
                // so the source ends even when looping.
                if (!loop_ || last_ < 0) {
                    SetStatus(CameraStatus::Ended);
                    return nullptr;
                }
                // Played to its end: start over from the frame this instant asks for.
                base_ += last_ + 1;
                // For a video of 100 frames with frame 103 wanted, base_ has become 100 and the
                // wanted frame in the new pass is 3.
                want -= last_ + 1;
                last_ = -1;
                if (!Reopen()) {
                    SetStatus(CameraStatus::Vanished, "the video cannot be read again");
                    return nullptr;
                }
                continue;
            }
            ++last_;
        }
        // Empty when the time has gone backwards, since the loop above then reads nothing.
        if (img.empty()) return nullptr;
        return FromBgr(img, base_ + last_);
    }

private:
    bool Reopen() {
        // Opening the file anew puts the next read at the first frame without relying on seeking.
        cap_.release();
        try {
            return cap_.open(path_, cv::CAP_FFMPEG) && cap_.isOpened();
        } catch (const cv::Exception&) {
            return false;
        }
    }
    std::string path_;
    bool loop_;
    cv::VideoCapture cap_;
    int64_t last_ = -1;  // frame of this pass handed out last
    int64_t base_ = 0;   // frames of the passes before
};

// Why a device node cannot be used, from the system's own answer.
CameraStatus CheckDevice(const std::string& path, std::string* reason) {
    // Opened only to question the device and closed again before returning, so that the capture
    // can open it afterwards.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        // Saved first, because the calls that build the message may change errno.
        int e = errno;
        *reason = path + ": " + std::strerror(e);
        if (e == ENOENT || e == ENODEV || e == ENXIO) return CameraStatus::NoDevice;
        if (e == EACCES || e == EPERM) return CameraStatus::PermissionDenied;
        if (e == EBUSY) return CameraStatus::DeviceBusy;
        return CameraStatus::CannotOpen;
    }
    v4l2_capability cap{};
    // device_caps describes this very node and capabilities the whole device, whose other nodes
    // may not capture video. The second is used only when the first is empty.
    bool video = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 &&
                 ((cap.device_caps ? cap.device_caps : cap.capabilities) & V4L2_CAP_VIDEO_CAPTURE);
    ::close(fd);
    if (!video) {
        *reason = path + ": not a video capture device";
        return CameraStatus::CannotOpen;
    }
    return CameraStatus::Running;
}

// The capture thread and Poll share newest_, threadStatus_ and threadReason_ under the mutex. The
// thread leaves status_ alone; Poll carries a failure over, so the public status changes only on
// the caller's side.
class DeviceSource : public CameraSource {
public:
    DeviceSource(std::string spec, std::string path) : path_(std::move(path)) {
        spec_ = std::move(spec);
        std::string why;
        CameraStatus s = CheckDevice(path_, &why);
        if (s != CameraStatus::Running) {
            SetStatus(s, why);
            return;
        }
        bool opened = false;
        try {
            opened = cap_.open(path_, cv::CAP_V4L2) && cap_.isOpened();
        } catch (const cv::Exception&) {
        }
        if (!opened) {
            // The node answered but will not stream: another program holds it.
            SetStatus(CameraStatus::DeviceBusy, path_ + ": the camera is in use or cannot stream");
            return;
        }
        SetStatus(CameraStatus::Running);
        // Started last, when the device is open; from here on only the capture thread uses cap_.
        thread_ = std::thread([this] { Capture(); });
    }
    ~DeviceSource() override {
        // The loop looks at this flag between reads, so the join may wait for a read in progress.
        // It must finish before the members it uses are destroyed.
        quit_ = true;
        if (thread_.joinable()) thread_.join();
    }

    FramePtr Poll(double) override {
        std::lock_guard lock(m_);
        if (threadStatus_ != CameraStatus::Running && status_ == CameraStatus::Running)
            SetStatus(threadStatus_, threadReason_);
        // Taking the frame leaves null behind, so each captured picture is handed out at most
        // once. A last frame is still delivered when the camera has just failed.
        return std::exchange(newest_, nullptr);
    }

private:
    void Capture() {
        int failures = 0;
        int64_t index = 0;
        while (!quit_) {
            cv::Mat img;
            // Read without holding the lock, so Poll does not have to wait for the camera.
            bool ok = cap_.read(img) && !img.empty();
            if (ok) {
                failures = 0;
                FramePtr f = FromBgr(img, index++);
                std::lock_guard lock(m_);
                newest_ = std::move(f);  // an older one not taken yet is dropped
                continue;
            }
            struct stat st{};
            bool gone = ::stat(path_.c_str(), &st) != 0;
            // A missing device node ends the capture at once. Otherwise it takes 30 failures in a
            // row, at least 29 pauses of 30 ms or 870 ms, so short dropouts are survived.
            if (gone || ++failures >= 30) {
                std::lock_guard lock(m_);
                threadStatus_ = CameraStatus::Vanished;
                threadReason_ = path_ + (gone ? ": the camera was unplugged" : ": the camera stopped giving pictures");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }

    std::string path_;
    cv::VideoCapture cap_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex m_;
    FramePtr newest_;
    CameraStatus threadStatus_ = CameraStatus::Running;
    std::string threadReason_;
};

bool AllDigits(const std::string& s) {
    // The empty text is ruled out separately, because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::unique_ptr<CameraSource> CameraSource::Open(const std::string& spec, bool loop) {
    if (spec.empty())
        return std::make_unique<FailedSource>(spec, CameraStatus::NoDevice, "no camera source set (--camera or the camera setting)");
    if (spec == "auto") {
        std::string first;
        // The first device that really opens wins. For those that do not, the first problem met is
        // kept as the reason to report.
        for (int i = 0; i < 10; ++i) {
            std::string path = "/dev/video" + std::to_string(i);
            std::string why;
            if (CheckDevice(path, &why) == CameraStatus::Running) {
                auto s = std::make_unique<DeviceSource>(spec, path);
                if (s->status() == CameraStatus::Running) return s;
                if (first.empty()) first = s->reason();
            } else if (first.empty() && fs::exists(path)) {
                // Only for nodes that exist, so a machine with no video nodes ends with the plain
                // message that no camera was found.
                first = why;
            }
        }
        return std::make_unique<FailedSource>(spec, first.empty() ? CameraStatus::NoDevice : CameraStatus::DeviceBusy,
                                              first.empty() ? "no camera found (/dev/video0 to 9)" : first);
    }
    // A bare number is a device, so 2 means /dev/video2. It is tested before any file, and a
    // folder named 2 has to be given as ./2.
    if (AllDigits(spec)) return std::make_unique<DeviceSource>(spec, "/dev/video" + spec);
    if (spec.rfind("/dev/", 0) == 0) return std::make_unique<DeviceSource>(spec, spec);

    std::string path = spec;
    double rate = 10;
    std::error_code ec;
    // A suffix such as shots@15 sets the rate for the folder shots, but a path that exists exactly
    // as written comes first, so names containing the sign still work.
    if (auto at = spec.rfind('@'); at != std::string::npos && !fs::exists(spec, ec)) {
        std::string fps = spec.substr(at + 1);
        char* end = nullptr;
        double v = std::strtod(fps.c_str(), &end);
        // The whole suffix must be a number in range. Otherwise the text stays as it was and is
        // looked up as an ordinary path.
        if (!fps.empty() && end && *end == 0 && v > 0 && v <= 240) {
            path = spec.substr(0, at);
            rate = v;
        }
    }
    if (fs::is_directory(path, ec)) return std::make_unique<FolderSource>(spec, path, rate, loop);
    if (!fs::exists(path, ec)) return std::make_unique<FailedSource>(spec, CameraStatus::CannotOpen, path + ": no such file or folder");
    // A video keeps its own frame rate, so a rate given after the sign is stripped from the path
    // and has no effect here.
    return std::make_unique<VideoFileSource>(path, loop);
}

}  // namespace platform
