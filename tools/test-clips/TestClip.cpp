/*
 * Encodes a short test clip with FFmpeg and muxes it into a Matroska file. WriteClip opens the
 * encoders, copies their parameters into the streams and writes the header, then sends first the
 * pictures and then the optional tone through Writer::Drain, which moves finished packets to the
 * muxer. The trailer comes last. Writer holds the shared FFmpeg handles, so an early return
 * through Fail still releases them.
 */
#include "TestClip.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace testclips {

namespace {

struct Writer {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* vs = nullptr;
    AVStream* as = nullptr;
    // The streams belong to fmt and go with it. The output file is closed first because its handle
    // is reached through fmt.
    ~Writer() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (fmt) {
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
    }
    // Call after each frame sent. EAGAIN means the encoder wants more input and EOF that it is
    // fully flushed, so both count as success. The write call takes over the packet's data and
    // leaves pkt blank for the next round.
    bool Drain(AVCodecContext* c, AVStream* s) {
        AVPacket* pkt = av_packet_alloc();
        int r;
        while ((r = avcodec_receive_packet(c, pkt)) == 0) {
            // Writing the header may change the stream's time base. With millisecond ticks,
            // picture 3 at 10 fps goes from pts 3 to 300.
            av_packet_rescale_ts(pkt, c->time_base, s->time_base);
            pkt->stream_index = s->index;
            if (av_interleaved_write_frame(fmt, pkt) < 0) {
                av_packet_free(&pkt);
                return false;
            }
        }
        av_packet_free(&pkt);
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
    }
};

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool WriteClip(const std::string& path, const ClipSpec& spec, std::string* error) {
    Writer w;
    if (avformat_alloc_output_context2(&w.fmt, nullptr, "matroska", path.c_str()) < 0) return Fail(error, "no muxer");
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vc) return Fail(error, "no MPEG-4 encoder");
    w.vs = avformat_new_stream(w.fmt, nullptr);
    w.video = avcodec_alloc_context3(vc);
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->time_base = {1, spec.fps};
    w.video->framerate = {spec.fps, 1};
    // Key frames are at most one second of pictures apart.
    w.video->gop_size = spec.fps;
    w.video->bit_rate = 400000;
    // Must be set before the encoder is opened, so that its headers go into the codec parameters
    // copied below.
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vc, nullptr) < 0) return Fail(error, "cannot open the video encoder");
    avcodec_parameters_from_context(w.vs->codecpar, w.video);
    w.vs->time_base = w.video->time_base;

    if (spec.sound) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.as = avformat_new_stream(w.fmt, nullptr);
        w.audio = avcodec_alloc_context3(ac);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = spec.sampleRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->time_base = {1, spec.sampleRate};
        if (avcodec_open2(w.audio, ac, nullptr) < 0) return Fail(error, "cannot open the audio encoder");
        avcodec_parameters_from_context(w.as->codecpar, w.audio);
        w.as->time_base = w.audio->time_base;
    }
    if (avio_open(&w.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write '" + path + "'");
    if (avformat_write_header(w.fmt, nullptr) < 0) return Fail(error, "cannot write the header");

    // Rounds because a product can land just under a whole number: 0.29 s at 100 fps gives
    // 28.999..., which must become 29.
    int frames = int(std::lround(spec.seconds * spec.fps));
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = spec.width;
    f->height = spec.height;
    av_frame_get_buffer(f, 0);
    for (int k = 0; k < frames; ++k) {
        // The encoder may still hold the previous picture's buffer; this gives f its own copy in
        // that case.
        av_frame_make_writable(f);
        unsigned char rgb[3];
        // Integer division: at 10 fps, pictures 0 to 9 are second 0 and picture 10 starts second
        // 1.
        ColourOfSecond(k / spec.fps, rgb);
        double r = rgb[0], g = rgb[1], b = rgb[2];
        auto clamp = [](double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
        // RGB to limited-range YUV: red (220, 0, 0) becomes y 73, u 95, v 225.
        uint8_t y = clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b);
        uint8_t u = clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b);
        uint8_t v = clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b);
        // Filled row by row, since linesize may be wider than the picture.
        for (int row = 0; row < spec.height; ++row) std::fill_n(f->data[0] + row * f->linesize[0], spec.width, y);
        for (int row = 0; row < spec.height / 2; ++row) {
            std::fill_n(f->data[1] + row * f->linesize[1], spec.width / 2, u);
            std::fill_n(f->data[2] + row * f->linesize[2], spec.width / 2, v);
        }
        f->pts = k;
        if (avcodec_send_frame(w.video, f) < 0 || !w.Drain(w.video, w.vs)) {
            av_frame_free(&f);
            return Fail(error, "cannot encode a picture");
        }
    }
    av_frame_free(&f);
    // A null frame starts the flush, and Drain then collects the delayed packets.
    avcodec_send_frame(w.video, nullptr);
    w.Drain(w.video, w.vs);

    if (w.audio) {
        // Two seconds at 22050 Hz make 44100 samples: 43 chunks of 1024 and a last one of 68.
        int total = int(spec.seconds * spec.sampleRate), chunk = 1024;
        AVFrame* a = av_frame_alloc();
        for (int at = 0; at < total; at += chunk) {
            int n = std::min(chunk, total - at);
            a->format = AV_SAMPLE_FMT_S16;
            a->sample_rate = spec.sampleRate;
            av_channel_layout_default(&a->ch_layout, 1);
            a->nb_samples = n;
            av_frame_get_buffer(a, 0);
            auto* s = reinterpret_cast<int16_t*>(a->data[0]);
            // The phase counts from the clip's start, so the tone runs on without a jump between
            // chunks.
            for (int i = 0; i < n; ++i) s[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * (at + i) / spec.sampleRate));
            a->pts = at;
            bool ok = avcodec_send_frame(w.audio, a) >= 0 && w.Drain(w.audio, w.as);
            // Drops the buffer and resets the fields, which is why each pass sets them again.
            av_frame_unref(a);
            if (!ok) {
                av_frame_free(&a);
                return Fail(error, "cannot encode the sound");
            }
        }
        av_frame_free(&a);
        avcodec_send_frame(w.audio, nullptr);
        w.Drain(w.audio, w.as);
    }
    if (av_write_trailer(w.fmt) < 0) return Fail(error, "cannot finish the file");
    return true;
}

}  // namespace testclips
