/*
 * Opens a camera named by a text spec and hands out its pictures through Poll, which gives null
 * when there is nothing new. Folders and video files stand in for a camera: the time passed to
 * Poll picks the frame, so slow polling skips pictures. Real devices ignore that time; a thread
 * per device captures, and Poll takes the newest picture. Trouble is reported through the source's
 * status and reason, and OpenCamera returns an object even when opening failed.
 */
#include "platform/services/media/CameraSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/media/MediaKit.h"
#include "platform/services/render/Picture.h"
#include "platform/services/media/VideoFrames.h"
#include "platform/services/media/desktop/V4l2Capture.h"
#include "platform/services/media/VisionImpl.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The small addend makes up for rounding: 0.29 * 100 comes out just below 29 and would floor to
// 28. Negative times count as 0.
int64_t FrameIndexAt(double seconds, double rate) {
    return static_cast<int64_t>(std::floor(std::max(0.0, seconds) * rate + 1e-6));
}

// Lets callers read a status and reason from a failed opening in the same way as from a working
// source.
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
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir_, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") files_.push_back(e.path().string());
        }
        // Names are compared as text, so frame10.png comes before frame2.png; numbered pictures
        // need leading zeros to play in order.
        std::sort(files_.begin(), files_.end());
        count_ = static_cast<int64_t>(files_.size());
        // Running implies at least one file, which the remainder in Poll relies on.
        if (ec) SetStatus(CameraStatus::CannotOpen, "cannot list the folder: " + ec.message());
        else if (files_.empty()) SetStatus(CameraStatus::CannotOpen, "no pictures in the folder");
        else SetStatus(CameraStatus::Running);
    }

    FramePtr Poll(double seconds) override {
        if (status_ != CameraStatus::Running) return nullptr;
        // At 10 pictures a second, 0.75 s asks for picture 7; in a looping folder of three files
        // that is 7 % 3 = 1.
        int64_t i = FrameIndexAt(seconds, rate_);
        if (i >= count_) {
            if (!loop_) {
                SetStatus(CameraStatus::Ended);
                return nullptr;
            }
            i %= count_;
        }
        if (i == last_) return nullptr;
        const std::string& file = files_[static_cast<size_t>(i)];
        std::string why;
        auto picture = media::Host().loadPicture(file, &why);
        if (!picture) {
            // Tells a file deleted since the folder was listed from one that is there but cannot
            // be decoded.
            bool gone = !fs::exists(file);
            SetStatus(gone ? CameraStatus::Vanished : CameraStatus::CannotOpen,
                      gone ? "frame is gone: " + file : "not a picture: " + file + " (" + why + ")");
            return nullptr;
        }
        last_ = i;
        return vision::FrameOfPicture(*picture, i);
    }

private:
    std::string dir_;
    bool loop_;
    std::vector<std::string> files_;
    int64_t last_ = -1;
};

// Frames are decoded strictly in order, so reaching a later one means decoding those between.
// Within a pass last_ counts from 0, and base_ + last_ is the frame number over all passes, which
// keeps growing when the video loops.
class VideoFileSource : public CameraSource {
public:
    VideoFileSource(std::string path, bool loop) : path_(std::move(path)), loop_(loop) {
        spec_ = path_;
        std::string why;
        video_ = media::OpenVideo(path_, VideoFrames::Pixels::RGB, &why);
        if (!video_) {
            SetStatus(CameraStatus::CannotOpen, "not a video this build can play (" + why + ")");
            return;
        }
        rate_ = video_->frameRate();
        // Written as a negation so that a NaN rate also falls back to 25.
        if (!(rate_ > 0 && rate_ < 1000)) rate_ = 25;
        count_ = video_->frameCount();
        SetStatus(CameraStatus::Running);
    }

    FramePtr Poll(double seconds) override {
        if (status_ != CameraStatus::Running) return nullptr;
        int64_t want = FrameIndexAt(seconds, rate_) - base_;
        // If time runs backwards, want is below last_, the loop below does not run, and null is
        // returned until time catches up.
        if (want == last_) return nullptr;
        bool decoded = false;
        while (last_ < want) {
            if (!video_->Next()) {
                // A pass that gave no frame at all ends the source even when looping; otherwise an
                // empty video would be rewound forever.
                if (!loop_ || last_ < 0) {
                    SetStatus(CameraStatus::Ended);
                    return nullptr;
                }
                // Played to its end: start over from the frame this instant asks for.
                base_ += last_ + 1;
                // In a looping video of 10 frames with frame 12 wanted, the end is met at last_ 9,
                // so base_ becomes 10 and want 2, and the frame returned has index 12. As last_
                // was below want, want stays at least 0 and the new pass decodes a frame.
                want -= last_ + 1;
                last_ = -1;
                decoded = false;
                if (!video_->Rewind()) {
                    SetStatus(CameraStatus::Vanished, "the video cannot be read again");
                    return nullptr;
                }
                continue;
            }
            ++last_;
            decoded = true;
        }
        if (!decoded) return nullptr;
        auto f = std::make_shared<CameraFrame>();
        f->width = video_->width();
        f->height = video_->height();
        f->index = base_ + last_;
        // Rows are packed without padding, matching the stride of width * 3 passed below. The
        // casts come first so the product is not computed in int.
        f->rgb.resize(size_t(f->width) * size_t(f->height) * 3);
        video_->CopyTo(f->rgb.data(), f->width * 3);
        return f;
    }

private:
    std::string path_;
    bool loop_;
    std::unique_ptr<VideoFrames> video_;
    int64_t last_ = -1;  // frame of this pass handed out last
    int64_t base_ = 0;   // frames of the passes before
};

// The capture thread and Poll share newest_, threadStatus_ and threadReason_, guarded by m_. The
// thread does not call SetStatus itself; Poll copies its result over, so status_ changes just on
// the caller's side.
class DeviceSource : public CameraSource {
public:
    DeviceSource(std::string spec, std::string path) : path_(std::move(path)) {
        spec_ = std::move(spec);
        CameraStatus s = CameraStatus::CannotOpen;
        std::string why;
        capture_ = V4l2Capture::Open(path_, &s, &why);
        SetStatus(s, why);
        if (capture_) thread_ = std::thread([this] { Capture(); });
    }
    ~DeviceSource() override {
        // Capture checks quit_ between waits, so the join takes about one wait. Joining here,
        // before the members are destroyed, keeps the mutex and capture_ alive while the thread
        // still uses them.
        quit_ = true;
        if (thread_.joinable()) thread_.join();
    }

    FramePtr Poll(double) override {
        std::lock_guard lock(m_);
        if (threadStatus_ != CameraStatus::Running && status_ == CameraStatus::Running)
            SetStatus(threadStatus_, threadReason_);
        // Each picture is handed out once, and one captured just before the camera failed is still
        // delivered.
        return std::exchange(newest_, nullptr);
    }

private:
    // A camera that streams but sends nothing for this long has stopped.
    static constexpr auto kSilence = std::chrono::seconds(5);

    void Capture() {
        auto lastFrame = std::chrono::steady_clock::now();
        while (!quit_) {
            FramePtr f;
            std::string why;
            V4l2Capture::Wait w = capture_->Next(100, &f, &why);
            if (w == V4l2Capture::Wait::Frame) {
                lastFrame = std::chrono::steady_clock::now();
                std::lock_guard lock(m_);
                newest_ = std::move(f);  // an older one not taken yet is dropped
                continue;
            }
            // A quiet wait is tolerated until kSilence has passed since the last picture; any
            // other result without a picture ends the capture at once.
            if (w == V4l2Capture::Wait::Nothing && std::chrono::steady_clock::now() - lastFrame < kSilence) continue;
            struct stat st{};
            // The device node is checked as well, because a pulled camera may show up as silence
            // or as a plain error.
            bool gone = w == V4l2Capture::Wait::Gone || ::stat(path_.c_str(), &st) != 0;
            std::lock_guard lock(m_);
            threadStatus_ = CameraStatus::Vanished;
            threadReason_ = path_ + (gone ? ": the camera was unplugged"
                                          : w == V4l2Capture::Wait::Nothing ? ": the camera stopped giving pictures"
                                                                            : ": the camera stopped streaming (" + why + ")");
            break;
        }
        // Runs on the capture thread itself, with the lock released, whether the loop ended by
        // quit_ or by losing the camera.
        media::Host().pictureThreadEnds();
    }

    std::string path_;
    std::unique_ptr<V4l2Capture> capture_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex m_;
    FramePtr newest_;
    CameraStatus threadStatus_ = CameraStatus::Running;
    std::string threadReason_;
};

bool AllDigits(const std::string& s) {
    // The empty test is needed because all_of is true for an empty string.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The order of the tests settles what a spec means: a folder called 2 is taken as /dev/video2
// unless written ./2.
std::unique_ptr<CameraSource> media::OpenCamera(const std::string& spec, bool loop) {
    if (spec.empty())
        return std::make_unique<FailedSource>(spec, CameraStatus::NoDevice, "no camera source set (--camera or the camera setting)");
    if (spec == "auto") {
        // The first camera that refused says why (busy, permission denied);
        // nodes that are no camera (a camera's metadata node) are passed over.
        CameraStatus status = CameraStatus::NoDevice;
        std::string first, notCameras;
        for (int i = 0; i < 10; ++i) {
            std::string path = "/dev/video" + std::to_string(i);
            std::error_code ec;
            if (!fs::exists(path, ec)) continue;
            // Constructing the source is the test: it opens the device. One that is not Running is
            // destroyed at the end of the turn.
            auto s = std::make_unique<DeviceSource>(spec, path);
            if (s->status() == CameraStatus::Running) return s;
            if (s->status() == CameraStatus::CannotOpen) notCameras += "; " + s->reason();
            else if (first.empty()) {
                status = s->status();
                first = s->reason();
            }
        }
        return std::make_unique<FailedSource>(spec, status, first.empty() ? "no camera found (/dev/video0 to 9)" + notCameras : first);
    }
    if (AllDigits(spec)) return std::make_unique<DeviceSource>(spec, "/dev/video" + spec);
    if (spec.rfind("/dev/", 0) == 0) return std::make_unique<DeviceSource>(spec, spec);

    std::string path = spec;
    double rate = 10;
    std::error_code ec;
    // A trailing @ sets the picture rate, so shots@24 plays the folder shots at 24 a second. A
    // spec that exists as written is left whole, which keeps names containing @ usable.
    if (auto at = spec.rfind('@'); at != std::string::npos && !fs::exists(spec, ec)) {
        std::string fps = spec.substr(at + 1);
        char* end = nullptr;
        double v = std::strtod(fps.c_str(), &end);
        // The whole suffix must be a number in range; with shots@24fps the path stays uncut and
        // the rate stays 10.
        if (!fps.empty() && end && *end == 0 && v > 0 && v <= 240) {
            path = spec.substr(0, at);
            rate = v;
        }
    }
    if (fs::is_directory(path, ec)) return std::make_unique<FolderSource>(spec, path, rate, loop);
    if (!fs::exists(path, ec)) return std::make_unique<FailedSource>(spec, CameraStatus::CannotOpen, path + ": no such file or folder");
    // A rate given after @ has no effect here, since a video brings its own.
    return std::make_unique<VideoFileSource>(path, loop);
}

}  // namespace platform
