/*
 * Turns WAV or Ogg Vorbis bytes, or float samples, into clips of interleaved 16-bit samples.
 * Decode picks the decoder by signature and finishes before it returns; DecodeLater checks a
 * Vorbis stream, returns a silent clip of the claimed length and lets a worker fill it. Clip and
 * worker share one Samples block: the worker writes samples first and then raises the decoded
 * count, which readers check before they touch the data. The decoding flag is what WaitDecoded
 * sleeps on.
 */
#include "platform/services/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Files.h"
#include "platform/core/Workers.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace platform {

namespace {

// These limits hold for WAV, Vorbis and Create alike, so a clip from any of them has 1 to 8
// channels and a rate that is safe to divide by.
constexpr int kMaxChannels = 8;
constexpr int kMinFrequency = 1000;
constexpr int kMaxFrequency = 384000;

// Returns false so that a bool function can return the call itself; functions that return a
// pointer follow it with a comma and nullptr. A null error drops the message.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Little-endian, put together byte by byte, so neither the host's byte order nor the alignment of
// p matters: bytes 34 12 (hex) give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Maps 1 to 32767 and -1 to -32767; 0.5 gives 16383.5, which lround takes to 16384. NaN has to go
// first, since clamp would let it through to lround.
int16_t ToInt16(float v) {
    if (!(v == v)) return 0;  // NaN
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lround(s));
}

// RIFF/WAVE: walks the chunks, takes "fmt " and "data". A data chunk that claims
// more than the file holds (streams written without a final size) is cut to what
// is there.
std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> b, std::string name, std::string* error) {
    if (b.size() < 12) return Fail(error, "truncated WAV header"), nullptr;
    size_t pos = 12;
    bool haveFmt = false;
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Goes on only while a whole 8-byte chunk header is left, so bodyStart cannot pass the end and
    // the subtraction for available cannot wrap.
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        uint32_t size = U32(h + 4);
        size_t bodyStart = pos + 8;
        size_t available = b.size() - bodyStart;
        // Reads are bounded by body, the part really present; the step to the next chunk uses the
        // claimed size.
        size_t body = std::min<size_t>(size, available);
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (body < 16) return Fail(error, "WAV format chunk too short"), nullptr;
            const uint8_t* f = b.data() + bodyStart;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (format == 0xFFFE) {
                // Extensible: the real format is the first two bytes of the sub-format GUID.
                if (body < 26) return Fail(error, "WAV extensible format chunk too short"), nullptr;
                format = U16(f + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            data = b.data() + bodyStart;
            dataSize = body;
            // The walk ends at the samples, so the format chunk has to come before them.
            break;
        }
        // Chunks are padded to an even size.
        size_t next = bodyStart + static_cast<size_t>(size) + (size & 1u);
        // Catches a sum that wrapped around, which would otherwise loop or go backwards. A body of
        // 5 bytes moves pos by 8 + 5 + 1 = 14.
        if (next <= pos) break;
        pos = next;
    }
    if (!haveFmt) return Fail(error, "WAV without a format chunk"), nullptr;
    if (!data) return Fail(error, "WAV without a data chunk"), nullptr;
    if (channels < 1 || channels > kMaxChannels) return Fail(error, "WAV with " + std::to_string(channels) + " channels"), nullptr;
    if (rate < kMinFrequency || rate > kMaxFrequency) return Fail(error, "WAV sample rate " + std::to_string(rate) + " is out of range"), nullptr;
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return Fail(error, "WAV format " + std::to_string(format) + " with " + std::to_string(bits) + " bits is not supported"), nullptr;
    int bytesPerSample = bits / 8;
    // The sample loop steps by bytesPerSample alone, so a block with padding would be misread;
    // 16-bit stereo must say 4. Past this check blockAlign is also not zero, which the division
    // below needs.
    if (blockAlign != bytesPerSample * channels) return Fail(error, "WAV block size does not match its format"), nullptr;

    // An incomplete last frame is dropped: 10 bytes in blocks of 4 make 2 frames.
    size_t frames = dataSize / static_cast<size_t>(blockAlign);
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    const uint8_t* p = data;
    for (size_t i = 0; i < out.size(); ++i, p += bytesPerSample) {
        switch (bits) {
            // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            case 8: out[i] = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8); break;
            case 16: out[i] = static_cast<int16_t>(U16(p)); break;
            // Keeps the upper two of the three bytes; the lowest is cut off, not rounded. 32-bit
            // PCM below does the same with its lower two.
            case 24: out[i] = static_cast<int16_t>(U16(p + 1)); break;
            case 32:
                if (flt) {
                    float f;
                    uint32_t u = U32(p);
                    std::memcpy(&f, &u, 4);
                    out[i] = ToInt16(f);
                } else {
                    out[i] = static_cast<int16_t>(U16(p + 2));
                }
                break;
        }
    }
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels, std::move(out));
}

// Ogg Vorbis through the reference decoder, reading from memory.
struct OggMemory {
    // A view, not a copy: the bytes must outlive the reader. OggRead and OggSeek both keep pos
    // within 0 and the size, so the remainder computed in OggRead never wraps.
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Works like fread: it counts whole items, hands over fewer near the end and returns 0 once
// nothing is left.
size_t OggRead(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggMemory*>(source);
    if (size == 0) return 0;
    size_t n = std::min(count, (m->bytes.size() - m->pos) / size);
    std::memcpy(to, m->bytes.data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

// Works like fseek: a target outside the data returns -1 and leaves pos alone, while the very end
// is allowed. Being able to seek is what lets the decoder find the stream's total length.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggMemory*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->bytes.size());
    int64_t at = base + offset;
    if (at < 0 || at > static_cast<int64_t>(m->bytes.size())) return -1;
    m->pos = static_cast<size_t>(at);
    return 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->pos); }

// An Ogg Vorbis stream opened from memory, its layout checked.
struct VorbisReader {
    OggMemory memory;
    // Zeroed, so that ov_clear in the destructor also works when Open was never called.
    OggVorbis_File vf{};
    int channels = 0;
    long rate = 0;
    bool open = false;

    explicit VorbisReader(std::span<const uint8_t> b) : memory{b} {}
    // Cleared after a failed open too: it is safe on a cleared file, and not
    // every failure frees everything it took.
    ~VorbisReader() { ov_clear(&vf); }

    bool Open(std::string* error) {
        // The decoder keeps the address of memory, so the reader must stay where it is after this.
        // There is no close callback because the bytes belong to the caller.
        int err = ov_open_callbacks(&memory, &vf, nullptr, 0, ov_callbacks{OggRead, OggSeek, nullptr, OggTell});
        if (err < 0) return Fail(error, "not a readable Ogg Vorbis stream (decoder error " + std::to_string(err) + ")");
        const vorbis_info* info = ov_info(&vf, -1);
        if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < kMinFrequency ||
            info->rate > kMaxFrequency)
            return Fail(error, "Ogg Vorbis stream with an unsupported layout");
        channels = info->channels;
        rate = info->rate;
        return open = true;
    }
    // The length the last page claims, when it is one to plan with.
    int64_t ClaimedFrames() {
        // The ceiling is 86,400,000 frames, 30 minutes at 48 kHz. A length outside the range comes
        // back as 0, which callers take as unknown.
        ogg_int64_t total = ov_pcm_total(&vf, -1);
        return total > 0 && total < 48000ll * 60 * 30 ? static_cast<int64_t>(total) : 0;
    }
    // The next samples into `chunk`: how many values, 0 at the end (or at damage,
    // keeping what came before, or a chained stream of another layout).
    size_t Read(std::vector<char>& chunk) {
        for (;;) {
            int section = 0;
            // The arguments after the size ask for little-endian, 2-byte, signed samples, which
            // are then copied as int16_t unchanged.
            long got = ov_read(&vf, chunk.data(), static_cast<int>(chunk.size()), 0, 2, 1, &section);
            if (got == OV_HOLE) continue;  // a gap in the pages: decoding goes on after it
            if (got <= 0) return 0;
            const vorbis_info* now = ov_info(&vf, section);
            if (!now || now->channels != channels || now->rate != rate) return 0;
            // Bytes to values, counted over all channels: 4096 bytes are 2048 values, or 1024
            // stereo frames.
            return static_cast<size_t>(got) / sizeof(int16_t);
        }
    }
};

std::shared_ptr<AudioClip> DecodeVorbis(std::span<const uint8_t> b, std::string name, std::string* error) {
    VorbisReader reader(b);
    if (!reader.Open(error)) return nullptr;
    std::vector<int16_t> out;
    // The length is a hint from the last page; never trust it for more than a reserve.
    if (int64_t total = reader.ClaimedFrames()) out.reserve(static_cast<size_t>(total) * static_cast<size_t>(reader.channels));
    std::vector<char> chunk(8192 * sizeof(int16_t));
    while (size_t got = reader.Read(chunk)) {
        size_t at = out.size();
        // Grows by what was really decoded, so a wrong claimed length costs memory or speed but
        // does not change the result.
        out.resize(at + got);
        std::memcpy(out.data() + at, chunk.data(), got * sizeof(int16_t));
    }
    out.resize(out.size() - out.size() % static_cast<size_t>(reader.channels));
    if (out.empty()) return Fail(error, "Ogg Vorbis stream without audio"), nullptr;
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(reader.rate), reader.channels, std::move(out));
}

}  // namespace

// Takes at least one channel, so the division is defined, and cuts the data to whole frames: 7
// values in stereo become 3 frames and 6 values. The clip counts as fully decoded from here on;
// DecodeLater takes that back for its own clips.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> data)
    : name_(std::move(name)), frequency_(frequency), channels_(std::max(1, channels)) {
    std::vector<int16_t>& d = samples_->data;
    d = std::move(data);
    frames_ = static_cast<int64_t>(d.size() / static_cast<size_t>(channels_));
    d.resize(static_cast<size_t>(frames_ * channels_));
    samples_->decoded.store(frames_, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    // Bytes 4 to 7 hold the RIFF size, which is not looked at.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return DecodeWav(bytes, std::move(name), error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeVorbis(bytes, std::move(name), error);
    Fail(error, "neither WAV nor Ogg Vorbis");
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::DecodeLater(std::vector<uint8_t> bytes, std::string name, std::string* error) {
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    int64_t frames = 0;
    int channels = 0;
    long rate = 0;
    if (ogg) {
        // Opened here just for the layout and length, so a broken header fails in front of the
        // caller. The block closes the reader before its bytes are moved to the worker, which
        // opens its own.
        VorbisReader reader(bytes);
        if (!reader.Open(error)) return nullptr;
        frames = reader.ClaimedFrames();
        channels = reader.channels;
        rate = reader.rate;
    }
    // Without a length to plan with, it is decoded here, as before.
    if (frames == 0) return Decode(bytes, std::move(name), error);
    // The buffer gets its full size now, filled with zeros, so the worker never reallocates it
    // while the mixer reads.
    auto clip = std::make_shared<AudioClip>(
        std::move(name), static_cast<int>(rate), channels,
        std::vector<int16_t>(static_cast<size_t>(frames) * static_cast<size_t>(channels)));
    std::shared_ptr<Samples> samples = clip->samples_;
    // The constructor has marked the zeros as decoded, so the count goes back to 0. Both stores
    // come before the job is posted: set later, they could overwrite the worker's final values,
    // and WaitDecoded would then wait forever.
    samples->decoded.store(0, std::memory_order_release);
    samples->decoding.store(true, std::memory_order_release);
    // A clip let go of meanwhile leaves its samples to the worker, which frees them.
    Workers::Post([samples, channels = static_cast<size_t>(clip->channels_), frames, bytes = std::move(bytes)] {
        VorbisReader reader(bytes);
        const size_t room = samples->data.size();
        size_t at = 0;
        if (reader.Open(nullptr)) {
            std::vector<char> chunk(8192 * sizeof(int16_t));
            // A use count of 1 means that the clip is gone and just the worker holds the samples,
            // so the rest need not be decoded.
            while (at < room && samples.use_count() > 1) {
                // Limits the copy when the stream runs longer than it claimed.
                size_t got = std::min(reader.Read(chunk), room - at);
                if (got == 0) break;
                std::memcpy(samples->data.data() + at, chunk.data(), got * sizeof(int16_t));
                at += got;
                // Stored after the copy, with release, to pair with the acquire load in
                // AudioClip::Sample: a reader that sees the count also sees the samples. The
                // division rounds down, so a half-written frame stays hidden.
                samples->decoded.store(static_cast<int64_t>(at / channels), std::memory_order_release);
            }
        }
        // Short of its claimed length (damage): the rest stays silent. The
        // content checker, which decodes at once, names such a file.
        samples->decoded.store(frames, std::memory_order_release);
        // Cleared after the final count, so whoever wakes finds all frames available; the notify
        // is needed to wake threads already waiting.
        samples->decoding.store(false, std::memory_order_release);
        samples->decoding.notify_all();
    });
    return clip;
}

// Returns at once for a clip that was not decoded on a worker, as its flag was never set.
void AudioClip::WaitDecoded() const { samples_->decoding.wait(true, std::memory_order_acquire); }

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path, std::string* error) {
    auto bytes = Files::ReadAllBytes(path, error);
    if (!bytes) return nullptr;
    std::string why;
    auto clip = Decode(*bytes, Path::GetFileNameWithoutExtension(path), &why);
    // Adds the path to decoding errors; a failed read has already reported through error above.
    if (!clip && error) *error = path + ": " + why;
    return clip;
}

// Parameters out of range give null instead of being clamped. Samples beyond [-1, 1] are clamped,
// and a partial last frame is cut by the constructor.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels, std::span<const float> samples) {
    if (channels < 1 || channels > kMaxChannels || frequency < kMinFrequency || frequency > kMaxFrequency) return nullptr;
    std::vector<int16_t> data(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) data[i] = ToInt16(samples[i]);
    return std::make_shared<AudioClip>(std::move(name), frequency, channels, std::move(data));
}

}  // namespace platform
