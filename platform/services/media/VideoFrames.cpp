/*
 * Decodes video files with libav: pictures one at a time through LibavFrames, the sound track in
 * one go into memory. OpenVideo sets up demuxer, decoder and converter and returns an object only
 * when all three are ready. Next then reads packets until the decoder yields a picture, and CopyTo
 * converts that picture, so a successful Next must come first. Rewind starts a new pass on the
 * same open file. ReadVideoSound opens the file for itself and shares no state with the pictures.
 */
#include "platform/services/media/VideoFrames.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/services/media/MediaKit.h"

namespace platform {

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Half an hour of sound at 48 kHz; a longer track is cut there.
constexpr size_t kMaxSoundFrames = size_t(48000) * 60 * 30;

class LibavFrames final : public VideoFrames {
public:
    // Also runs on an object OpenVideo gave up halfway: pointers not yet filled are null, which
    // these libav calls accept.
    ~LibavFrames() override {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avformat_close_input(&fmt);
    }

    int width() const override { return video->width; }
    int height() const override { return video->height; }
    double length() const override { return length_; }
    double frameRate() const override { return rate; }
    int64_t frameCount() const override { return count; }
    bool Next() override;
    void CopyTo(uint8_t* dst, int stride) const override;
    bool Rewind() override;


    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    double timeBase = 0;
    double length_ = 0;
    double rate = 0;
    int64_t count = 0;
    bool drained = false;  // the decoder was told the file has ended
};

}  // namespace

namespace media {

std::unique_ptr<VideoFrames> OpenVideo(const std::string& path, VideoFrames::Pixels pixels, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    auto d = std::make_unique<LibavFrames>();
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
    // The container's length counts AV_TIME_BASE units, a million to the second, so 12500000 gives
    // 12.5 s. The track's own length is in ticks of its time base and serves only when the
    // container gives none.
    if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0) d->length_ = double(d->fmt->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE) d->length_ = double(st->duration) * d->timeBase;
    // A damaged file may declare a negative or endless length: unknown, then.
    if (!std::isfinite(d->length_) || d->length_ < 0) d->length_ = 0;
    AVRational guess = av_guess_frame_rate(d->fmt, st, nullptr);
    if (guess.num > 0 && guess.den > 0) d->rate = av_q2d(guess);
    // A declared count wins; otherwise it is an estimate, such as 10 s at 29.97 a second: 299.7,
    // rounded to 300. Next may therefore yield a different number of pictures.
    if (st->nb_frames > 0) d->count = st->nb_frames;
    else if (d->rate > 0 && d->length_ > 0) d->count = std::llround(d->length_ * d->rate);
    int w = d->video->width, h = d->video->height;
    if (w <= 0 || h <= 0) return fail("pictures without a size");
    if (w > VideoFrames::kMaxSide || h > VideoFrames::kMaxSide)
        return fail("pictures larger than " + std::to_string(VideoFrames::kMaxSide) + " pixels a side");
    // The converter aborts the program on a picture format it cannot take in.
    if (d->video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(d->video->pix_fmt))
        return fail("pictures in a form that cannot be converted");
    // The size is the same on both sides, so only the pixel format changes.
    d->sws = sws_getContext(w, h, d->video->pix_fmt, w, h, pixels == VideoFrames::Pixels::RGBA ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->sws) return fail("cannot convert its pictures");
    return d;
}

// Writes to `sound` only when at least one sample was decoded; on false it is left as it was.
bool ReadVideoSound(const std::string& path, VideoSound* sound) {
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return false;
    bool read = false;
    AVCodecContext* c = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* p = av_packet_alloc();
    AVFrame* a = av_frame_alloc();
    const AVCodec* codec = nullptr;
    int s = -1;
    if (avformat_find_stream_info(f, nullptr) >= 0) s = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (s >= 0 && codec && (c = avcodec_alloc_context3(codec)) && avcodec_parameters_to_context(c, f->streams[s]->codecpar) >= 0 &&
        avcodec_open2(c, codec, nullptr) >= 0) {
        // More than two channels are mixed down to two, mono stays mono, and an undeclared count
        // is taken as one.
        int channels = std::min(2, c->ch_layout.nb_channels > 0 ? c->ch_layout.nb_channels : 1);
        AVChannelLayout out;
        av_channel_layout_default(&out, channels);
        if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, c->sample_rate, &c->ch_layout, c->sample_fmt,
                                c->sample_rate, 0, nullptr) >= 0 &&
            swr_init(swr) >= 0) {
            std::vector<float> samples;
            auto take = [&] {
                while (avcodec_receive_frame(c, a) == 0) {
                    // An upper bound, so the vector grows by this much and is cut back below to
                    // what swr_convert delivered. The samples are interleaved: 1024 frames in
                    // stereo are 2048 floats, hence the division by `channels` before comparing
                    // with the limit.
                    int room = swr_get_out_samples(swr, a->nb_samples);
                    if (room <= 0 || samples.size() / size_t(channels) + size_t(room) > kMaxSoundFrames) continue;
                    size_t at = samples.size();
                    samples.resize(at + size_t(room) * size_t(channels));
                    uint8_t* dst = reinterpret_cast<uint8_t*>(samples.data() + at);
                    int got = swr_convert(swr, &dst, room, const_cast<const uint8_t**>(a->extended_data), a->nb_samples);
                    samples.resize(at + size_t(std::max(0, got)) * size_t(channels));
                }
            };
            while (av_read_frame(f, p) >= 0) {
                if (p->stream_index == s && avcodec_send_packet(c, p) >= 0) take();
                av_packet_unref(p);
            }
            // The null packet marks the end of the input, so the decoder releases the frames it
            // still held back for the last take().
            avcodec_send_packet(c, nullptr);
            take();
            if (!samples.empty()) {
                *sound = {c->sample_rate, channels, std::move(samples)};
                read = true;
            }
        }
    }
    swr_free(&swr);
    av_frame_free(&a);
    av_packet_free(&p);
    avcodec_free_context(&c);
    avformat_close_input(&f);
    return read;
}

}  // namespace media

// Asks the decoder before reading the file, since one packet may yield no picture or several.
// EAGAIN means it wants more input; once the null packet is in, it reports the end instead, which
// leaves the loop.
bool LibavFrames::Next() {
    LibavFrames& d = *this;
    for (;;) {
        int r = avcodec_receive_frame(d.video, d.frame);
        if (r == 0) {
            ++index_;
            int64_t pts = d.frame->best_effort_timestamp;
            // Without a timestamp the time comes from the number just raised: picture 50 at 25 a
            // second is at 2 s, the first at 0.
            time_ = pts == AV_NOPTS_VALUE ? double(index_) / (d.rate > 0 ? d.rate : 25.0) : double(pts) * d.timeBase;
            return true;
        }
        if (r != AVERROR(EAGAIN)) return false;  // the end, or a decoder that gave up
        r = av_read_frame(d.fmt, d.packet);
        if (r < 0) {
            if (d.drained) return false;
            avcodec_send_packet(d.video, nullptr);  // the pictures the decoder still holds
            d.drained = true;
            continue;
        }
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.video, d.packet);
        // Packets of other tracks hold a reference too, so each one is released before the next
        // read fills the packet again.
        av_packet_unref(d.packet);
    }
}

// The caller provides `stride` times height bytes, with a stride of at least 3 or 4 bytes a pixel.
// Both output formats are packed, so only the first plane is used.
void LibavFrames::CopyTo(uint8_t* dst, int stride) const {
    const LibavFrames& d = *this;
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int lines[4] = {stride, 0, 0, 0};
    sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.video->height, planes, lines);
}

bool LibavFrames::Rewind() {
    LibavFrames& d = *this;
    int r = av_seek_frame(d.fmt, d.stream, 0, AVSEEK_FLAG_BACKWARD);
    // Drops pictures left from the old position and lifts the end-of-input state; without this a
    // drained decoder would take no more packets.
    avcodec_flush_buffers(d.video);
    d.drained = false;
    index_ = -1;
    time_ = 0;
    return r >= 0;
}

}  // namespace platform
