/*
 * Plays a video file into a texture, with its sound on an audio channel. Open sets up the decoder,
 * decodes the whole sound track and shows the first picture; the next Update announces that it is
 * ready and starts playing if Play was called meanwhile. While playing, Update advances the clock
 * and ShowUpTo decodes until the picture matches it. Sound is positioned from that clock when
 * playing starts, resumes or loops, and otherwise runs by itself. Event handlers may pause, stop
 * or destroy the player, so state is checked again after they run.
 */
#include "platform/video/VideoPlayer.h"

#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioServer.h"
#include "platform/ui/RawImage.h"

namespace platform {

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

namespace {
constexpr int kMaxSide = 4096;
// Half an hour of sound at 48 kHz; a longer track is cut there.
constexpr size_t kMaxSoundFrames = size_t(48000) * 60 * 30;
}  // namespace

// Holds one picture of lookahead: DecodeNext fills `frame` and sets `pending`, and ShowUpTo clears
// it once that picture has been shown.
struct VideoPlayer::Decoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* video = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    double timeBase = 0;
    double length = 0;
    bool ended = false;          // no more pictures in this pass
    bool pending = false;        // `frame` holds a decoded picture not shown yet
    double pendingTime = 0;
    int64_t pendingIndex = 0;
    int64_t decoded = 0;         // pictures decoded in this pass
    std::shared_ptr<AudioClip> sound;

    ~Decoder() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avformat_close_input(&fmt);
    }

    // The next picture of the pass into `frame`; false at the end.
    bool DecodeNext() {
        for (;;) {
            int r = avcodec_receive_frame(video, frame);
            if (r == 0) {
                int64_t pts = frame->best_effort_timestamp;
                // A picture without a timestamp is placed as if there were 25 a second, so the one
                // with index 50 falls at 2 seconds.
                pendingTime = pts == AV_NOPTS_VALUE ? double(decoded) / 25.0 : double(pts) * timeBase;
                pendingIndex = decoded++;
                pending = true;
                return true;
            }
            if (r == AVERROR_EOF) {
                ended = true;
                return false;
            }
            // A decoder error ends the pass just as the end of the file does, and `ended` keeps
            // ShowUpTo from trying again until a rewind.
            if (r != AVERROR(EAGAIN)) {
                ended = true;
                return false;
            }
            r = av_read_frame(fmt, packet);
            // A read error is treated like the end of the file. After the null packet the decoder
            // hands out its remaining pictures and then reports AVERROR_EOF, which ends the loop.
            if (r < 0) {
                avcodec_send_packet(video, nullptr);  // drain what the decoder holds
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(video, packet);
            av_packet_unref(packet);
        }
    }

    void Rewind() {
        av_seek_frame(fmt, stream, 0, AVSEEK_FLAG_BACKWARD);
        // Needed after the seek: it discards pictures from the old position and lets a drained
        // decoder accept packets again.
        avcodec_flush_buffers(video);
        // The lookahead picture belongs to the old position and must not be shown after the jump.
        ended = pending = false;
        decoded = 0;
    }

    // The whole sound track, decoded once: clips on a target are short.
    std::shared_ptr<AudioClip> ReadSound(const std::string& path, const std::string& name) {
        // The file is opened a second time, so that reading through the sound does not move the
        // position from which the pictures are read.
        AVFormatContext* f = nullptr;
        if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return nullptr;
        std::shared_ptr<AudioClip> clip;
        AVCodecContext* c = nullptr;
        SwrContext* swr = nullptr;
        AVPacket* p = av_packet_alloc();
        AVFrame* a = av_frame_alloc();
        const AVCodec* codec = nullptr;
        int s = -1;
        // Without a sound track, or if any step below fails, the clip stays null and the video
        // plays silently.
        if (avformat_find_stream_info(f, nullptr) >= 0) s = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (s >= 0 && codec && (c = avcodec_alloc_context3(codec)) && avcodec_parameters_to_context(c, f->streams[s]->codecpar) >= 0 &&
            avcodec_open2(c, codec, nullptr) >= 0) {
            // Mono stays mono, more than two channels are mixed down to two, and an unknown count
            // is taken as one.
            int channels = std::min(2, c->ch_layout.nb_channels > 0 ? c->ch_layout.nb_channels : 1);
            AVChannelLayout out;
            av_channel_layout_default(&out, channels);
            // Changes the sample format to interleaved floats and the channel layout; the sample
            // rate is the same on both sides.
            if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, c->sample_rate, &c->ch_layout, c->sample_fmt,
                                    c->sample_rate, 0, nullptr) >= 0 &&
                swr_init(swr) >= 0) {
                std::vector<float> samples;
                auto take = [&] {
                    while (avcodec_receive_frame(c, a) == 0) {
                        // An upper bound in samples per channel, while the vector counts single
                        // floats: 96000 floats in stereo are 48000 samples per channel.
                        int room = swr_get_out_samples(swr, a->nb_samples);
                        // Past the limit, frames are still taken out of the decoder and dropped.
                        // Leaving them there would make it refuse further packets.
                        if (room <= 0 || samples.size() / size_t(channels) + size_t(room) > kMaxSoundFrames) continue;
                        size_t at = samples.size();
                        samples.resize(at + size_t(room) * size_t(channels));
                        uint8_t* dst = reinterpret_cast<uint8_t*>(samples.data() + at);
                        int got = swr_convert(swr, &dst, room, const_cast<const uint8_t**>(a->extended_data), a->nb_samples);
                        // Cuts the reserved room back to what was really written: 1000 of 1024
                        // samples in stereo leave 2000 floats. A negative result is an error and
                        // keeps nothing.
                        samples.resize(at + size_t(std::max(0, got)) * size_t(channels));
                    }
                };
                while (av_read_frame(f, p) >= 0) {
                    if (p->stream_index == s && avcodec_send_packet(c, p) >= 0) take();
                    av_packet_unref(p);
                }
                // The null packet makes the decoder give up the frames it still holds, so the end
                // of the sound is not lost.
                avcodec_send_packet(c, nullptr);
                take();
                if (!samples.empty()) clip = AudioClip::Create(name, c->sample_rate, channels, samples);
            }
        }
        // Reached from success and failure alike; these functions accept pointers that are still
        // null.
        swr_free(&swr);
        av_frame_free(&a);
        av_packet_free(&p);
        avcodec_free_context(&c);
        avformat_close_input(&f);
        return clip;
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() {
    // OnDestroy sets the channel to 0 after destroying it, so it is not destroyed twice.
    if (channel_) AudioServer::Get().DestroyChannel(channel_);
}

double VideoPlayer::length() const { return decoder_ ? decoder_->length : 0; }
bool VideoPlayer::hasSound() const { return decoder_ && decoder_->sound; }

bool VideoPlayer::Open() {
    std::string path = url;
    // A path that does not start with a slash is taken as relative to the content folder.
    if (!path.empty() && path[0] != '/') path = Path::Combine(Application::contentPath(), path);
    // Reports the error at once, so handlers of errorReceived run inside the call to Prepare or
    // Play.
    auto fail = [&](const std::string& why) {
        std::string message = "VideoPlayer: cannot play '" + url + "': " + why;
        Debug::LogError(message, this);
        decoder_.reset();
        errorReceived.Invoke(this, message);
        return false;
    };
    if (url.empty()) return fail("no clip set");
    // Built in a local object that becomes decoder_ only when everything has worked; an early
    // return frees it.
    auto d = std::make_unique<Decoder>();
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
    if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0) d->length = double(d->fmt->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE) d->length = double(st->duration) * d->timeBase;
    int w = d->video->width, h = d->video->height;
    if (w <= 0 || h <= 0) return fail("pictures without a size");
    // A file may claim any size; beyond this its pictures would not fit in memory.
    if (w > kMaxSide || h > kMaxSide) return fail("pictures larger than " + std::to_string(kMaxSide) + " pixels a side");
    // The converter aborts the program on a picture format it cannot take in.
    if (d->video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(d->video->pix_fmt))
        return fail("pictures in a form that cannot be converted");
    d->sws = sws_getContext(w, h, d->video->pix_fmt, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d->sws) return fail("cannot convert its pictures");
    d->sound = d->ReadSound(path, gameObject() ? gameObject()->name() : "video");
    // Sound that outlasts the pictures extends the clip: 4.0 seconds of pictures with 4.2 of sound
    // play for 4.2, the last picture standing at the end.
    if (d->sound && d->sound->lengthExact() > d->length) d->length = d->sound->lengthExact();
    decoder_ = std::move(d);
    // A texture of the right size is kept, so whoever already shows it need not be given a new
    // one.
    if (!texture_ || texture_->width() != w || texture_->height() != h) texture_ = Texture2D::Create(w, h, "VideoPlayer");
    if (RawImage* raw = targetRawImage.get()) raw->SetTexture(texture_);
    if (decoder_->sound) {
        AudioServer& audio = AudioServer::Get();
        if (!channel_) channel_ = audio.CreateChannel();
        audio.SetClip(channel_, decoder_->sound);
    }
    // A frame of -1 means nothing has been shown, which makes ShowUpTo take the first picture
    // whatever its timestamp.
    frame_ = -1;
    time_ = 0;
    ShowUpTo(0);  // the first picture stands ready
    return true;
}

void VideoPlayer::Prepare() {
    if (prepared_ || decoder_) return;
    // Success is only noted here and announced by the next Update, so a caller can still add its
    // handler after calling Prepare.
    if (Open()) announce_ = true;
}

// Before the clip has been announced as ready, the wish to play is only remembered and Update acts
// on it. Afterwards playing starts at once, from the present time.
void VideoPlayer::Play() {
    if (!decoder_) {
        playWhenReady_ = true;
        Prepare();
        return;
    }
    if (!prepared_) {
        playWhenReady_ = true;
        return;
    }
    if (playing_) return;
    // Update leaves the clock at the full length after the last picture, so a further Play starts
    // over, while a paused clip goes on where it was.
    if (time_ >= decoder_->length) Rewind();
    playing_ = true;
    StartSound();
}

void VideoPlayer::Pause() {
    // Also cancels a Play that is still waiting for the clip to be ready.
    playWhenReady_ = false;
    if (!playing_) return;
    playing_ = false;
    if (channel_) AudioServer::Get().Pause(channel_);
}

void VideoPlayer::Stop() {
    playWhenReady_ = false;
    playing_ = false;
    if (channel_) AudioServer::Get().Stop(channel_);
    // Unlike Pause, this goes back to the start and shows the first picture again.
    if (decoder_) Rewind();
}

void VideoPlayer::StartSound() {
    if (!channel_ || !decoder_ || !decoder_->sound) return;
    AudioServer& audio = AudioServer::Get();
    audio.SetPosition(channel_, time_);
    audio.Play(channel_);
}

void VideoPlayer::Rewind() {
    decoder_->Rewind();
    time_ = 0;
    frame_ = -1;
    ShowUpTo(0);
}

// Shows the latest picture due at the given time. With pictures at 0.04, 0.08 and 0.12 seconds and
// a time of 0.1, the first two are converted in turn, the second stays visible and the third waits
// as the lookahead. Needs an open decoder and a texture of the video's size.
void VideoPlayer::ShowUpTo(double seconds) {
    Decoder& d = *decoder_;
    bool shown = false;
    for (;;) {
        if (!d.pending && (d.ended || !d.DecodeNext())) break;
        // A picture is due when its time has come (the first one at once).
        if (frame_ >= 0 && d.pendingTime > seconds + 1e-6) break;
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(texture_->mutableTopDownPixels()), nullptr, nullptr, nullptr};
        int lines[4] = {texture_->width() * 4, 0, 0, 0};
        sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.video->height, dst, lines);
        frame_ = d.pendingIndex;
        d.pending = false;
        shown = true;
    }
    // The texture is applied once, however many pictures were passed on the way.
    if (shown) texture_->Apply();
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (announce_) {
        announce_ = false;
        // Set before the event, so a handler that calls Play starts the clip directly.
        prepared_ = true;
        prepareCompleted.Invoke(this);
        if (playWhenReady_ && decoder_) {
            playWhenReady_ = false;
            Play();
            return;  // the first picture shows now; time runs from the next frame
        }
    }
    if (!playing_ || !decoder_) return;
    // Unscaled time keeps the video at its normal speed when game time is slowed or stopped.
    time_ += Time::unscaledDeltaTime();
    if (time_ + 1e-9 >= decoder_->length) {
        // The part of this step that ran past the end is carried into the next round: a length of
        // 10 and a clock of 10.02 restart at 0.02.
        double over = time_ - decoder_->length;
        ShowUpTo(decoder_->length);
        loopPointReached.Invoke(this);
        // A handler may have destroyed the player's decoder.
        if (!decoder_) return;
        // If a handler paused or stopped the clip, neither branch runs and its choice stands.
        if (isLooping && playing_) {
            decoder_->Rewind();
            frame_ = -1;
            // The lower bound of 0 covers the small tolerance in the end test, the 1e-3 avoids
            // dividing by a zero length, and fmod handles steps longer than the clip: 5 seconds
            // over with a length of 2 gives 1.
            time_ = std::fmod(std::max(0.0, over), std::max(1e-3, decoder_->length));
            ShowUpTo(time_);
            StartSound();
        } else if (playing_) {
            // Stops on its last picture; Play starts it over.
            playing_ = false;
            time_ = decoder_->length;
            if (channel_) AudioServer::Get().Stop(channel_);
        }
        return;
    }
    ShowUpTo(time_);
}

// Decoder and clock are kept, so a later Play resumes from the same place.
void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::OnDestroy() {
    if (channel_) {
        AudioServer::Get().DestroyChannel(channel_);
        channel_ = 0;
    }
    decoder_.reset();
}

}  // namespace platform
