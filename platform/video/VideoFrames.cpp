/*
 * Reads the pictures of a video file one after another through FFmpeg and converts them to RGB or
 * RGBA. Open prepares the demuxer, decoder and converter, or returns null with a reason. Next then
 * decodes one picture into a shared frame and sets its index and time, and CopyTo converts that
 * frame, so it needs a successful Next before it. Rewind goes back to the start, after which Next
 * must be called again.
 */
#include "platform/video/VideoFrames.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

// Owns the FFmpeg objects. They start out null, and the free functions accept that, so the
// destructor also clears up after an Open that stopped halfway.
struct VideoFrames::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    double timeBase = 0;
    double length = 0;
    double rate = 0;
    int64_t count = 0;
    bool drained = false;  // the decoder was told the file has ended

    ~Impl() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avformat_close_input(&fmt);
    }
};

VideoFrames::VideoFrames(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFrames::~VideoFrames() = default;

std::unique_ptr<VideoFrames> VideoFrames::Open(const std::string& path, Pixels pixels, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    auto d = std::make_unique<Impl>();
    if (!d->packet || !d->frame) return fail("out of memory");
    int r = avformat_open_input(&d->fmt, path.c_str(), nullptr, nullptr);
    if (r < 0) return fail(AvError(r));
    if ((r = avformat_find_stream_info(d->fmt, nullptr)) < 0) return fail(AvError(r));
    const AVCodec* codec = nullptr;
    d->stream = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec) return fail("no picture track");
    AVStream* st = d->fmt->streams[d->stream];
    d->video = avcodec_alloc_context3(codec);
    if (!d->video || avcodec_parameters_to_context(d->video, st->codecpar) < 0 || avcodec_open2(d->video, codec, nullptr) < 0)
        return fail("cannot decode its pictures");
    d->timeBase = av_q2d(st->time_base);
    // The container counts in units of AV_TIME_BASE, so 2500000 is 2.5 seconds; the track counts
    // in its own time base, so 180000 at 1/90000 is 2 seconds.
    if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0) d->length = double(d->fmt->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE) d->length = double(st->duration) * d->timeBase;
    AVRational guess = av_guess_frame_rate(d->fmt, st, nullptr);
    if (guess.num > 0 && guess.den > 0) d->rate = av_q2d(guess);
    // The count from the container is preferred. Otherwise it is an estimate: 10 seconds at 29.97
    // gives 299.7, rounded to 300. It stays 0 when rate or length is unknown.
    if (st->nb_frames > 0) d->count = st->nb_frames;
    else if (d->rate > 0 && d->length > 0) d->count = std::llround(d->length * d->rate);
    int w = d->video->width, h = d->video->height;
    if (w <= 0 || h <= 0) return fail("pictures without a size");
    if (w > kMaxSide || h > kMaxSide) return fail("pictures larger than " + std::to_string(kMaxSide) + " pixels a side");
    // The converter aborts the program on a picture format it cannot take in.
    if (d->video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(d->video->pix_fmt))
        return fail("pictures in a form that cannot be converted");
    // Source and target have the same size, so only the pixel format changes.
    d->sws = sws_getContext(w, h, d->video->pix_fmt, w, h, pixels == Pixels::RGBA ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->sws) return fail("cannot convert its pictures");
    return std::unique_ptr<VideoFrames>(new VideoFrames(std::move(d)));
}

int VideoFrames::width() const { return impl_->video->width; }
int VideoFrames::height() const { return impl_->video->height; }
double VideoFrames::length() const { return impl_->length; }
double VideoFrames::frameRate() const { return impl_->rate; }
int64_t VideoFrames::frameCount() const { return impl_->count; }

bool VideoFrames::Next() {
    Impl& d = *impl_;
    for (;;) {
        int r = avcodec_receive_frame(d.video, d.frame);
        if (r == 0) {
            ++index_;
            int64_t pts = d.frame->best_effort_timestamp;
            // Without a timestamp the time follows from the index, at 25 pictures a second if the
            // rate is unknown: index 50 then falls at 2 seconds.
            time_ = pts == AV_NOPTS_VALUE ? double(index_) / (d.rate > 0 ? d.rate : 25.0) : double(pts) * d.timeBase;
            return true;
        }
        if (r != AVERROR(EAGAIN)) return false;  // the end, or a decoder that gave up
        r = av_read_frame(d.fmt, d.packet);
        if (r < 0) {
            // The decoder is told of the end only once; if it still asks for input after that, the
            // pass is over.
            if (d.drained) return false;
            avcodec_send_packet(d.video, nullptr);  // the pictures the decoder still holds
            d.drained = true;
            continue;
        }
        // Packets of other tracks are dropped. A packet the decoder refuses is passed over and
        // reading goes on.
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.video, d.packet);
        // Each packet read holds a reference to its data, which would leak if not released before
        // the next read.
        av_packet_unref(d.packet);
    }
}

// The buffer must hold stride times height bytes, with a stride of at least 4 bytes a pixel for
// RGBA or 3 for RGB.
void VideoFrames::CopyTo(uint8_t* dst, int stride) const {
    const Impl& d = *impl_;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int lines[4] = {stride, 0, 0, 0};
    sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.video->height, planes, lines);
}

bool VideoFrames::Rewind() {
    Impl& d = *impl_;
    int r = av_seek_frame(d.fmt, d.stream, 0, AVSEEK_FLAG_BACKWARD);
    // Drops pictures left from the old position and takes the decoder out of its end state;
    // without this it would keep reporting the end.
    avcodec_flush_buffers(d.video);
    d.drained = false;
    index_ = -1;
    time_ = 0;
    // The counters are reset even if the seek failed, so the result is the only sign of that.
    return r >= 0;
}

}  // namespace platform
