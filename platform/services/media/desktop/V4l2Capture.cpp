/*
 * Turns a V4L2 capture node into a stream of RGB frames. Open agrees on a picture format with the
 * driver, maps and queues the driver's buffers and starts streaming, so an object it returns is
 * already running. Next then takes out one filled buffer at a time, has ConvertV4l2Picture read it
 * and queues it again. The buffers are memory shared with the driver, so their bytes may be read
 * only between those two steps. Failures come back as a status or Wait value plus a text.
 */
#include "platform/services/media/desktop/V4l2Capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "platform/services/media/MediaKit.h"
#include "platform/services/media/VisionImpl.h"
#include "platform/services/render/Picture.h"

namespace platform {

namespace {

// The first format of the device's list; the rest of the query is the driver's answer.
v4l2_fmtdesc FormatQuery() {
    v4l2_fmtdesc d{};
    d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return d;
}

// A signal may interrupt an ioctl, so EINTR is retried. Any other failure returns with errno
// untouched, which the callers read.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// The code holds its characters lowest byte first: 0x56595559 gives 59 55 59 56, read as YUYV.
// Bytes outside printable ASCII become question marks, so an odd code cannot spoil the message.
std::string FourccText(uint32_t f) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((f >> (8 * i)) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

bool Fail(CameraStatus* status, std::string* reason, CameraStatus s, std::string why) {
    *status = s;
    *reason = std::move(why);
    return false;
}

// What a failed ioctl while setting up means for the visitor.
bool FailSetup(CameraStatus* status, std::string* reason, const std::string& path, const char* step) {
    // Copied first because building the text below may overwrite errno.
    int e = errno;
    CameraStatus s = CameraStatus::CannotOpen;
    std::string why = path + ": " + step + ": " + std::strerror(e);
    if (e == EBUSY) {
        s = CameraStatus::DeviceBusy;
        why = path + ": the camera is in use by another program (" + step + ": " + std::strerror(e) + ")";
    } else if (e == ENOSPC) {
        // USB cameras reserve bandwidth when they start: another camera on the bus holds it.
        s = CameraStatus::DeviceBusy;
    } else if (e == ENODEV) {
        s = CameraStatus::Vanished;
    } else if (e == EACCES || e == EPERM) {
        s = CameraStatus::PermissionDenied;
    }
    return Fail(status, reason, s, why);
}

}  // namespace

std::unique_ptr<V4l2Capture> V4l2Capture::Open(const std::string& path, CameraStatus* status, std::string* reason) {
    // From here on each early return destroys this object, and its destructor undoes whatever part
    // of the setup was reached.
    std::unique_ptr<V4l2Capture> c(new V4l2Capture);
    c->path_ = path;
    // Non-blocking, so that taking a buffer when none is filled gives EAGAIN at once; the waiting
    // is left to poll in Next.
    c->fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (c->fd_ < 0) {
        int e = errno;
        CameraStatus s = CameraStatus::CannotOpen;
        if (e == ENOENT || e == ENODEV || e == ENXIO) s = CameraStatus::NoDevice;
        else if (e == EACCES || e == EPERM) s = CameraStatus::PermissionDenied;
        else if (e == EBUSY) s = CameraStatus::DeviceBusy;
        Fail(status, reason, s, path + ": " + std::strerror(e));
        return nullptr;
    }
    const int fd = c->fd_;
    v4l2_capability cap{};
    uint32_t caps = 0;
    // device_caps describes this node alone, capabilities the whole device, so the first is
    // preferred when the driver fills it in. A failed query leaves 0 and ends in the refusal
    // below.
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) caps = cap.device_caps ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
        Fail(status, reason, CameraStatus::CannotOpen, path + ": not a video capture device");
        return nullptr;
    }
    if (!(caps & V4L2_CAP_STREAMING)) {
        Fail(status, reason, CameraStatus::CannotOpen, path + ": the camera cannot stream pictures");
        return nullptr;
    }

    // YUYV needs no decoding; Motion-JPEG is what many cameras give at larger sizes.
    bool yuyv = false, mjpeg = false;
    std::string offered;
    for (v4l2_fmtdesc d = FormatQuery(); Ioctl(fd, VIDIOC_ENUM_FMT, &d) == 0; ++d.index) {
        yuyv |= d.pixelformat == V4L2_PIX_FMT_YUYV;
        mjpeg |= d.pixelformat == V4L2_PIX_FMT_MJPEG || d.pixelformat == V4L2_PIX_FMT_JPEG;
        offered += (offered.empty() ? "" : ", ") + FourccText(d.pixelformat);
        // Bounds the loop for a driver that never ends its list: index 65 is the last one looked
        // at.
        if (d.index > 64) break;
    }
    if (!yuyv && !mjpeg) {
        Fail(status, reason, CameraStatus::CannotOpen,
             path + ": the camera offers no picture format this guide reads (it offers " +
                 (offered.empty() ? std::string("none") : offered) + "; YUYV or MJPG needed)");
        return nullptr;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = kWantWidth;
    fmt.fmt.pix.height = kWantHeight;
    fmt.fmt.pix.pixelformat = yuyv ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    // The driver may change the wanted values and still succeed, writing its choice into fmt. So
    // the format, size and row length are read back from there.
    if (Ioctl(fd, VIDIOC_S_FMT, &fmt) < 0) {
        FailSetup(status, reason, path, "setting the picture format");
        return nullptr;
    }
    c->fourcc_ = fmt.fmt.pix.pixelformat;
    c->width_ = static_cast<int>(fmt.fmt.pix.width);
    c->height_ = static_cast<int>(fmt.fmt.pix.height);
    c->bytesPerLine_ = static_cast<int>(fmt.fmt.pix.bytesperline);
    // A YUYV pixel takes 2 bytes, so a row 640 wide needs at least 1280; a smaller or zero value
    // is raised to that.
    if (c->fourcc_ == V4L2_PIX_FMT_YUYV && c->bytesPerLine_ < c->width_ * 2) c->bytesPerLine_ = c->width_ * 2;
    if (c->width_ <= 0 || c->height_ <= 0 || c->width_ > 8192 || c->height_ > 8192 ||
        (c->fourcc_ != V4L2_PIX_FMT_YUYV && c->fourcc_ != V4L2_PIX_FMT_MJPEG && c->fourcc_ != V4L2_PIX_FMT_JPEG)) {
        Fail(status, reason, CameraStatus::CannotOpen,
             path + ": the camera chose pictures this guide cannot read (" + FourccText(c->fourcc_) + " " +
                 std::to_string(c->width_) + " x " + std::to_string(c->height_) + ")");
        return nullptr;
    }

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd, VIDIOC_REQBUFS, &req) < 0) {
        FailSetup(status, reason, path, "asking for picture buffers");
        return nullptr;
    }
    // The driver writes the number it granted back into count. With a single buffer, none would be
    // left to fill while Next reads it.
    if (req.count < 2) {
        Fail(status, reason, CameraStatus::CannotOpen, path + ": the camera gave too few picture buffers");
        return nullptr;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (Ioctl(fd, VIDIOC_QUERYBUF, &b) < 0) {
            FailSetup(status, reason, path, "reading a picture buffer");
            return nullptr;
        }
        void* p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, b.m.offset);
        if (p == MAP_FAILED) {
            FailSetup(status, reason, path, "mapping a picture buffer");
            return nullptr;
        }
        // Stored at position i, so the index the driver reports in Next finds its mapping. This
        // comes before queueing so that the destructor unmaps it if queueing fails.
        c->buffers_.push_back({p, b.length});
        if (Ioctl(fd, VIDIOC_QBUF, &b) < 0) {
            FailSetup(status, reason, path, "handing a picture buffer over");
            return nullptr;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd, VIDIOC_STREAMON, &type) < 0) {
        FailSetup(status, reason, path, "starting the stream");
        return nullptr;
    }
    c->streaming_ = true;
    *status = CameraStatus::Running;
    reason->clear();
    return c;
}

// Works for an object at any stage of Open: streaming_, buffers_ and fd_ tell which steps were
// reached. Streaming stops before the memory it fills is unmapped.
V4l2Capture::~V4l2Capture() {
    if (streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (auto& b : buffers_) ::munmap(b.data, b.length);
    if (fd_ >= 0) ::close(fd_);
}

V4l2Capture::Wait V4l2Capture::Next(int timeoutMs, FramePtr* frame, std::string* reason) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    // A signal ends the wait early and counts as no picture, so a call may return before timeoutMs
    // has passed.
    if (r == 0 || (r < 0 && errno == EINTR)) return Wait::Nothing;
    if (r < 0) {
        *reason = path_ + ": " + std::strerror(errno);
        return Wait::Failed;
    }
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    // The revents of poll are not looked at: an error condition also wakes it, and the errno of
    // this call then tells an unplugged camera from other failures.
    if (Ioctl(fd_, VIDIOC_DQBUF, &b) < 0) {
        int e = errno;
        if (e == EAGAIN) return Wait::Nothing;
        *reason = path_ + ": " + std::strerror(e);
        return e == ENODEV ? Wait::Gone : Wait::Failed;
    }
    Wait w = Wait::Nothing;
    if (b.index < buffers_.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer& buf = buffers_[b.index];
        std::span<const uint8_t> data(static_cast<const uint8_t*>(buf.data), std::min<size_t>(b.bytesused, buf.length));
        // A damaged picture (a camera's first ones often are) is skipped, not the end.
        if (FramePtr f = ConvertV4l2Picture(fourcc_, width_, height_, bytesPerLine_, data, index_)) {
            ++index_;
            *frame = std::move(f);
            w = Wait::Frame;
        }
    }
    // The buffer goes back whether or not its picture was usable, or the driver would run out of
    // buffers to fill. A failure here outranks a picture already put in frame.
    if (Ioctl(fd_, VIDIOC_QBUF, &b) < 0) {
        int e = errno;
        *reason = path_ + ": " + std::strerror(e);
        return e == ENODEV ? Wait::Gone : Wait::Failed;
    }
    return w;
}

FramePtr ConvertV4l2Picture(uint32_t fourcc, int width, int height, int bytesPerLine, std::span<const uint8_t> data,
                            int64_t index, std::string* reason) {
    auto fail = [reason](std::string why) -> FramePtr {
        if (reason) *reason = std::move(why);
        return nullptr;
    };
    if (fourcc == V4L2_PIX_FMT_YUYV) {
        // Two neighbouring YUYV pixels share their colour values, so an odd width has no whole
        // last pair.
        if (width <= 0 || height <= 0 || width % 2 || bytesPerLine < width * 2)
            return fail("YUYV pictures of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be read");
        // The last row may lack its padding: 640 x 480 with rows of 1344 bytes needs 1344 * 479 +
        // 1280 = 645056 bytes, not 645120.
        if (data.size() < static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height - 1) + size_t(width) * 2)
            return fail("a YUYV picture cut short (" + std::to_string(data.size()) + " bytes)");
        auto f = std::make_shared<CameraFrame>();
        f->index = index;
        f->width = width;
        f->height = height;
        f->rgb.resize(size_t(width) * size_t(height) * 3);
        cv::Mat yuyv(height, width, CV_8UC2, const_cast<uint8_t*>(data.data()), static_cast<size_t>(bytesPerLine));
        // Wraps the frame's own storage. Size and type already match what cvtColor produces, so it
        // writes there instead of allocating a new picture.
        cv::Mat rgb(height, width, CV_8UC3, f->rgb.data());
        cv::cvtColor(yuyv, rgb, cv::COLOR_YUV2RGB_YUYV);
        return f;
    }
    if (fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG) {
        std::string why;
        auto picture = media::Host().decodePicture(data, &why);
        if (!picture) return fail("a Motion-JPEG picture that cannot be read: " + why);
        return vision::FrameOfPicture(*picture, index);
    }
    return fail("pictures in " + FourccText(fourcc) + " cannot be read");
}

}  // namespace platform
