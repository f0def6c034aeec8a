/*
 * Checks the decoding of sound files into clips and the playing of clips by audio sources. The
 * decoding tests build WAV files byte by byte in memory, damage some of them, and read recorded
 * narrations from the source tree. The playback tests run on the silent device, whose position
 * moves with the stepped frames, so times can be worked out exactly; where the sound itself
 * matters, they capture the mix between StartCapture and StopCapture. Clips of constant value make
 * sums easy to check, and a two-part tone shows whether a change of speed keeps the pitch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioServer.h"
#include "platform/services/audio/AudioSource.h"

using namespace platform;
using testing_support::RuntimeTest;

namespace {

// A RIFF/WAVE file: format tag, bits, channels, rate and raw sample bytes.
std::vector<uint8_t> Wav(int format, int bits, int channels, int rate, const std::vector<uint8_t>& samples,
                         bool extensible = false) {
    // The chunks come in the order RIFF, LIST, fmt, data, and the tests that cut files short rely
    // on it. No sample bytes are checked here, so odd formats and sizes can be written on purpose.
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(v & 0xff);
        out.push_back((v >> 8) & 0xff);
    };
    // Low half first, which together with u16 gives the little-endian order of WAV: 8000 is 0x1F40
    // and becomes 40 1F 00 00.
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    // The extensible form is the plain 16 bytes, 2 for the size of the extension and the 22 bytes
    // of the extension itself.
    uint32_t fmtSize = extensible ? 40 : 16;
    tag("RIFF");
    u32(4 + 8 + fmtSize + 8 + static_cast<uint32_t>(samples.size()));
    tag("WAVE");
    tag("LIST");  // a chunk the reader must skip
    // The size says 3 but 4 bytes follow, since chunks are padded to an even length. A reader that
    // ignores the pad would look for the next tag one byte too early.
    u32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd size, padded
    tag("fmt ");
    u32(fmtSize);
    u16(extensible ? 0xFFFE : format);
    u16(channels);
    u32(rate);
    // Bytes per second: 8000 frames of two 16-bit channels take 8000 * 2 * 16 / 8 = 32000. The
    // line below gives the bytes in one frame, here 4.
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    if (extensible) {
        // The 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the sub-format.
        u16(22);
        u16(bits);
        u32(0);
        // The sub-format begins with the real format tag, which the header above replaced by
        // 0xFFFE. The rest of it is left zero, so a decoder can go only by these two bytes.
        u16(format);
        for (int i = 0; i < 14; ++i) out.push_back(0);
    }
    tag("data");
    u32(static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

std::vector<uint8_t> Int16Bytes(const std::vector<int16_t>& v) {
    std::vector<uint8_t> b;
    for (int16_t s : v) {
        // Cast to unsigned first so that negative samples split by their bit pattern: -16384 is
        // 0xC000 and becomes 00 C0.
        b.push_back(static_cast<uint16_t>(s) & 0xff);
        b.push_back(static_cast<uint16_t>(s) >> 8);
    }
    return b;
}

// A clip of constant value: what the mixer adds up is easy to read back.
std::shared_ptr<AudioClip> Constant(float value, double seconds, int rate = 22050) {
    // The length is cut to whole samples. A constant also keeps its value when the mixer converts
    // the clip's rate to the device's, so captured levels can be compared directly.
    std::vector<float> s(static_cast<size_t>(seconds * rate), value);
    return AudioClip::Create("constant", rate, 1, s);
}

std::string Narration() { return std::string(QM_SOURCE_DIR) + "/content/Audio/AV9_00_Narration.ogg"; }

// The frame length of the fixed clock unless a test sets another: 30 frames are half a second.
constexpr double kDt = 1.0 / 60.0;

}  // namespace

struct WavCase {
    const char* label;
    int format, bits, channels;
    std::vector<uint8_t> bytes;
    // Its size is also the expected sample count, which is per channel: four stereo values make
    // two samples.
    std::vector<float> expect;  // first channel's first samples
};

TEST(AudioClipTest, DecodesEveryWavSampleFormat) {
    float f0 = 0.5f, f1 = -0.25f;
    std::vector<uint8_t> floats(8);
    std::memcpy(floats.data(), &f0, 4);
    std::memcpy(floats.data() + 4, &f1, 4);
    // Each format is scaled to -1..1 by its own half range. 8-bit is unsigned around 128, so 192
    // gives (192 - 128) / 128 = 0.5; 16-bit 16384 gives 16384 / 32768 = 0.5; the 24-bit bytes 0,
    // 0, 0x40 are 0x400000, again half of full scale.
    std::vector<WavCase> cases = {
        {"8-bit", 1, 8, 1, {128, 192, 64}, {0, 0.5f, -0.5f}},
        {"16-bit", 1, 16, 1, Int16Bytes({0, 16384, -16384}), {0, 0.5f, -0.5f}},
        {"24-bit", 1, 24, 1, {0, 0, 0x40, 0, 0, 0xC0}, {0.5f, -0.5f}},
        {"32-bit", 1, 32, 1, {0, 0, 0, 0x40, 0, 0, 0, 0xC0}, {0.5f, -0.5f}},
        {"float", 3, 32, 1, floats, {0.5f, -0.25f}},
        {"stereo 16-bit", 1, 16, 2, Int16Bytes({16384, -16384, 8192, 0}), {0.5f, 0.25f}},
    };
    for (auto& c : cases) {
        // The same samples under both headers must decode alike, which shows that the tag inside
        // the extension is used.
        for (bool ext : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (ext ? " extensible" : ""));
            std::string err;
            auto clip = AudioClip::Decode(Wav(c.format, c.bits, c.channels, 8000, c.bytes, ext), "x", &err);
            ASSERT_TRUE(clip) << err;
            EXPECT_EQ(clip->frequency(), 8000);
            EXPECT_EQ(clip->channels(), c.channels);
            ASSERT_EQ(clip->samples(), static_cast<int64_t>(c.expect.size()));
            for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_NEAR(clip->Sample(static_cast<int64_t>(i), 0), c.expect[i], 1e-3);
        }
    }
    auto stereo = AudioClip::Decode(Wav(1, 16, 2, 8000, Int16Bytes({16384, -16384, 8192, 0})), "s");
    ASSERT_TRUE(stereo);
    // The table looks at the first channel only; this reads the second, where -16384 must come out
    // as -0.5.
    EXPECT_NEAR(stereo->Sample(0, 1), -0.5f, 1e-3);
}

TEST(AudioClipTest, LengthInSeconds) {
    std::vector<int16_t> s(12000);
    auto clip = AudioClip::Decode(Wav(1, 16, 1, 8000, Int16Bytes(s)), "x");
    ASSERT_TRUE(clip);
    // 12000 samples at 8000 a second.
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
}

TEST(AudioClipTest, RejectsBrokenFilesWithAReason) {
    std::vector<uint8_t> good = Wav(1, 16, 1, 8000, Int16Bytes({1, 2, 3}));
    // 12 bytes of RIFF header, 12 of LIST with its pad and 24 of fmt: the file ends just where the
    // data chunk would begin.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 12 + 12 + 24);  // RIFF, LIST, fmt only
    std::vector<uint8_t> odd = Wav(2, 4, 1, 8000, {1, 2});                    // ADPCM
    std::vector<uint8_t> zeroChannels = Wav(1, 16, 0, 8000, {1, 2});
    // A rate of 10 is below what the decoder accepts, though the header is otherwise well formed.
    std::vector<uint8_t> badRate = Wav(1, 16, 1, 10, {1, 2});
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    // The right signature with nothing valid behind it, so the file goes to the Ogg decoder and
    // must fail there, not as an unknown type.
    std::vector<uint8_t> fakeOgg = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each reason is only a part of the message, enough to show that the file was refused for the
    // expected cause. An empty file counts as an unknown type, like the text.
    for (auto& c : std::vector<Case>{{"no data", noData, "data"},
                                     {"adpcm", odd, "not supported"},
                                     {"no channels", zeroChannels, "channels"},
                                     {"rate", badRate, "rate"},
                                     {"text", text, "neither"},
                                     {"ogg header only", fakeOgg, "Ogg"},
                                     {"empty", {}, "neither"}}) {
        SCOPED_TRACE(c.label);
        std::string err;
        EXPECT_FALSE(AudioClip::Decode(c.bytes, "x", &err));
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

// Found by fuzzing: damaged Ogg headers that made the decoder used before leak
// or free a wild pointer. They are refused with a reason.
TEST(AudioClipTest, DamagedOggHeadersAreRefused) {
    for (const char* file : {"ogg_failed_open_leaks.ogg", "ogg_damaged_setup_frees_a_wild_pointer.ogg"}) {
        auto bytes = platform::Files::ReadAllBytes(std::string(QM_SOURCE_DIR "/tests/fuzz/regressions/sound/") + file);
        ASSERT_TRUE(bytes) << file;
        std::string err;
        EXPECT_FALSE(AudioClip::Decode(*bytes, "x", &err)) << file;
        EXPECT_NE(err.find("Ogg"), std::string::npos) << file << ": " << err;
    }
}

TEST(AudioClipTest, TruncatedDataChunkKeepsWhatIsThere) {
    auto bytes = Wav(1, 16, 1, 8000, Int16Bytes({100, 200, 300, 400}));
    // The header still promises 8 bytes but 5 are left: two whole samples and half of a third,
    // which is dropped.
    bytes.resize(bytes.size() - 3);  // one and a half samples lost
    auto clip = AudioClip::Decode(bytes, "x");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 2);
}

TEST(AudioClipTest, DecodesTheOggNarrations) {
    std::string err;
    auto clip = AudioClip::LoadFromFile(Narration(), &err);
    ASSERT_TRUE(clip) << err;
    // The name is the file name without folder and extension.
    EXPECT_EQ(clip->name(), "AV9_00_Narration");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->length(), 15.0f);
    EXPECT_LT(clip->length(), 70.0f);
    // Speech, not silence.
    double energy = 0;
    for (int64_t i = 0; i < clip->samples(); ++i) energy += std::abs(clip->Sample(i, 0));
    // The mean size of a sample, which would be near 0 if decoding had produced silence of the
    // right length.
    EXPECT_GT(energy / static_cast<double>(clip->samples()), 0.005);
}

TEST(AudioClipTest, AnOggDecodedLaterHasItsLengthAtOnceAndTheSameSamplesOnceDecoded) {
    auto bytes = Files::ReadAllBytes(Narration());
    ASSERT_TRUE(bytes);
    auto now = AudioClip::Decode(*bytes, "now");
    auto later = AudioClip::DecodeLater(*bytes, "later");
    ASSERT_TRUE(now);
    ASSERT_TRUE(later);
    // The count has to be known from the stream itself, because callers may ask for the length
    // while the worker is still decoding.
    EXPECT_EQ(later->samples(), now->samples()) << "the length before any sample is decoded";
    EXPECT_EQ(later->frequency(), now->frequency());
    EXPECT_EQ(later->channels(), now->channels());
    // Whatever has arrived is the stream's own; beyond it, silence.
    const int64_t arrived = later->decodedSamples();
    for (int64_t i : {int64_t{0}, arrived - 1, arrived, later->samples() - 1})
        if (i >= 0 && i >= arrived) {
            EXPECT_EQ(later->Sample(i, 0), 0.0f) << i;
        }
    // Reading the whole data blocks until the worker has finished, which is why the decoded count
    // can be compared with the full one only after this line.
    EXPECT_EQ(later->data(), now->data()) << "waits for the rest";
    EXPECT_EQ(later->decodedSamples(), later->samples());
    EXPECT_EQ(later->Sample(later->samples() / 2, 0), now->Sample(now->samples() / 2, 0));
}

TEST(AudioClipTest, DecodedLaterRefusesWhatDecodeRefusesAndTakesTheRestAtOnce) {
    std::string err;
    std::vector<uint8_t> fakeOgg = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(AudioClip::DecodeLater(fakeOgg, "x", &err));
    EXPECT_NE(err.find("Ogg"), std::string::npos) << err;
    auto wav = Files::ReadAllBytes(std::string(QM_SOURCE_DIR) + "/content/Audio/SFX/Tap.wav");
    // The sound may be stored in either format, and DecodeLater has to accept both.
    if (!wav) wav = Files::ReadAllBytes(std::string(QM_SOURCE_DIR) + "/content/Audio/SFX/Tap.ogg");
    ASSERT_TRUE(wav);
    auto clip = AudioClip::DecodeLater(*wav, "tap", &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_GT(clip->samples(), 0);
}

TEST(AudioClipTest, AClipLetGoOfWhileDecodingLeavesNothingBehind) {
    auto bytes = Files::ReadAllBytes(Narration());
    ASSERT_TRUE(bytes);
    // Each is dropped at once; the worker ends and frees the samples (the
    // sanitizer builds see any leak or late write).
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(AudioClip::DecodeLater(*bytes, "dropped"));
    auto kept = AudioClip::DecodeLater(*bytes, "kept");
    // Blocks until the last sample is in. The clip must come out whole although the workers of the
    // eight dropped clips may still be ending.
    kept->WaitDecoded();
    EXPECT_EQ(kept->decodedSamples(), kept->samples());
}

TEST(AudioClipTest, MissingFileIsNoneWithAReason) {
    std::string err;
    EXPECT_FALSE(AudioClip::LoadFromFile("/nonexistent/x.ogg", &err));
    EXPECT_FALSE(err.empty());
}

// ---------------------------------------------------------------- sources on the silent device

class AudioSourceTest : public RuntimeTest {
protected:
    // Nothing sounds until a test calls Play, because playing on awake is off by default. The game
    // object owns the returned source.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, const char* name = "Source") {
        auto* g = GameObject::Create(name);
        auto* s = g->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
    // Within one sample of the clip.
    static void ExpectTime(const AudioSource* s, double seconds) {
        // The tolerance comes from the clip, about 0.00005 seconds at 22050, so the source must
        // have one.
        EXPECT_NEAR(s->time(), seconds, 1.0 / s->clip()->frequency()) << "expected " << seconds;
    }
};

TEST_F(AudioSourceTest, TestsUseTheSilentDevice) {
    // The tests below depend on this: on a real device the position would follow real time instead
    // of the stepped frames.
    EXPECT_EQ(AudioServer::Get().deviceKind(), AudioDeviceKind::Silent);
}

TEST_F(AudioSourceTest, NarrationPositionMatchesTheFramesStepped) {
    auto clip = AudioClip::LoadFromFile(Narration());
    ASSERT_TRUE(clip);
    AudioSource* s = MakeSource(clip);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    ExpectTime(s, 0);
    for (int frames : {1, 29, 90, 600}) {
        // The frame count is rounded back from the position, so each round checks the running
        // total. The four rounds make 720 frames or 12 seconds, less than the narration lasts.
        int before = static_cast<int>(std::lround(s->time() / kDt));
        rt.StepFrames(frames);
        ExpectTime(s, (before + frames) * kDt);
    }
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PositionsFollowTheFixedFrameLength) {
    rt.UseFixedClock(0.05);
    AudioSource* s = MakeSource(Constant(0.1f, 3.0, 44100));
    s->Play();
    rt.StepFrames(7);
    // Seven frames of 0.05 seconds; at the usual frame length they would make only 0.117.
    ExpectTime(s, 0.35);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayResumes) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    s->Play();
    rt.StepFrames(30);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->state(), PlayState::Paused);
    rt.StepFrames(45);
    // The 45 frames stepped while paused must not count. After this, 15 frames each bring 0.75 and
    // 1.0, whether playback goes on through Play or through UnPause.
    ExpectTime(s, 0.5);
    s->Play();
    rt.StepFrames(15);
    ExpectTime(s, 0.75);
    s->Pause();
    s->UnPause();
    rt.StepFrames(15);
    ExpectTime(s, 1.0);
}

TEST_F(AudioSourceTest, SeekingWhilePausedAndWhilePlaying) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    s->Play();
    rt.StepFrames(12);
    s->Pause();
    s->SetTime(2.0f);
    rt.StepFrames(10);
    // A seek while paused moves the position but does not start playback: ten frames later it is
    // still 2.0.
    ExpectTime(s, 2.0);
    s->Play();
    rt.StepFrames(6);
    ExpectTime(s, 2.1);
    s->SetTime(0.25f);
    ExpectTime(s, 0.25);
    rt.StepFrames(3);
    ExpectTime(s, 0.30);
    // Out of range: clamped to the clip.
    s->SetTime(-4);
    ExpectTime(s, 0);
}

TEST_F(AudioSourceTest, StopRewindsAndPlayWhilePlayingStartsOver) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    s->Play();
    rt.StepFrames(20);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    ExpectTime(s, 0);
    s->Play();
    rt.StepFrames(6);
    ExpectTime(s, 0.1);
    // Play resumes only from a pause. On a source that is already playing it starts the clip over.
    s->Play();
    ExpectTime(s, 0);
    rt.StepFrames(3);
    ExpectTime(s, 0.05);
}

TEST_F(AudioSourceTest, PositionSetWhileStoppedIsWherePlayStarts) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    s->SetTime(1.5f);
    s->Play();
    // Play from stopped does not rewind: 1.5 set beforehand plus 6 frames is 1.6.
    rt.StepFrames(6);
    ExpectTime(s, 1.6);
}

TEST_F(AudioSourceTest, ClipEndStopsAndRewinds) {
    AudioSource* s = MakeSource(Constant(0.1f, 1.0));
    s->Play();
    // 59 frames reach 0.983 of the one second and 61 go past it. Frame 60 falls exactly on the end
    // and is left unchecked.
    rt.StepFrames(59);
    EXPECT_TRUE(s->isPlaying());
    rt.StepFrames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->state(), PlayState::Stopped);
    ExpectTime(s, 0);
}

TEST_F(AudioSourceTest, LoopingClipWrapsAround) {
    AudioSource* s = MakeSource(Constant(0.1f, 1.0));
    s->SetLoop(true);
    s->Play();
    rt.StepFrames(90);
    EXPECT_TRUE(s->isPlaying());
    // 90 frames are 1.5 seconds, and one whole pass of the clip is taken off.
    ExpectTime(s, 0.5);
}

TEST_F(AudioSourceTest, NewClipStopsAndRewinds) {
    AudioSource* s = MakeSource(Constant(0.1f, 2.0));
    s->Play();
    rt.StepFrames(30);
    // The new clip is as long as the old one, so half a second would be a valid position in it;
    // the rewind must come from the change itself.
    s->SetClip(Constant(0.2f, 2.0));
    EXPECT_FALSE(s->isPlaying());
    ExpectTime(s, 0);
}

TEST_F(AudioSourceTest, SourcesMixWithTheirVolumes) {
    AudioSource* a = MakeSource(Constant(0.25f, 2.0), "A");
    AudioSource* b = MakeSource(Constant(0.5f, 2.0), "B");
    b->SetVolume(0.5f);
    AudioServer::Get().StartCapture();
    a->Play();
    b->Play();
    rt.StepFrames(6);
    b->Stop();
    rt.StepFrames(6);
    std::vector<float> out = AudioServer::Get().StopCapture();
    // Twelve frames are a fifth of a second at 48000 samples, times two because left and right
    // alternate.
    ASSERT_EQ(out.size(), 2u * 48000 / 5);
    // Both channels of the first tenth of a second: 0.25 + 0.5 * 0.5.
    EXPECT_NEAR(out[100], 0.5f, 1e-3);
    EXPECT_NEAR(out[101], 0.5f, 1e-3);
    // After B stopped, only A.
    EXPECT_NEAR(out[out.size() - 2], 0.25f, 1e-3);
}

TEST_F(AudioSourceTest, MixIsClippedToFullScale) {
    AudioSource* a = MakeSource(Constant(0.9f, 1.0), "A");
    AudioSource* b = MakeSource(Constant(0.9f, 1.0), "B");
    AudioServer::Get().StartCapture();
    a->Play();
    b->Play();
    rt.StepFrames(2);
    auto out = AudioServer::Get().StopCapture();
    ASSERT_FALSE(out.empty());
    // The sum would be 1.8; the mixer holds it at 1.
    EXPECT_FLOAT_EQ(out[10], 1.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
    AudioSource* s = MakeSource(Constant(0.25f, 2.0));
    auto shot = Constant(0.125f, 0.1);
    AudioServer::Get().StartCapture();
    s->Play();
    s->PlayOneShot(shot, 2.0f);
    rt.StepFrames(3);  // 0.05 s: the shot still sounds
    auto during = AudioServer::Get().StopCapture();
    ASSERT_FALSE(during.empty());
    EXPECT_NEAR(during[200], 0.5f, 1e-3);  // 0.25 + 0.125 * 2
    s->Stop();
    // Played on a stopped source: a one-shot needs no running clip. It makes isPlaying true while
    // the state stays Stopped, because the state speaks only of the source's own clip.
    s->PlayOneShot(shot);
    EXPECT_TRUE(s->isPlaying());  // a sounding one-shot counts
    EXPECT_EQ(s->state(), PlayState::Stopped);
    // Twelve frames are 0.2 seconds, twice the length of the shot, so it must have ended without a
    // Stop.
    rt.StepFrames(12);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsTheSource) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    s->Play();
    rt.StepFrames(30);
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Deactivating acts like Stop and not like Pause: the position is lost, and activating the
    // object again does not resume.
    ExpectTime(s, 0);
    // Inactive sources refuse to play and say so.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains(LogType::Warning, "disabled audio source"));
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->isPlaying());  // play on awake is off
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabled) {
    auto* g = GameObject::Create("Auto");
    // Inactive first, so that the component does not wake before its clip and flag are set. The
    // later activation is then the moment that starts it.
    g->SetActive(false);
    auto* s = g->AddComponent<AudioSource>();
    s->SetClip(Constant(0.1f, 1.0));
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    g->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
    AudioSource* s = MakeSource(Constant(0.5f, 2.0));
    s->Play();
    // The clip has two seconds left to play, so any sound captured afterwards would mean that the
    // mixer still holds the source.
    Object::DestroyImmediate(s->gameObject());
    AudioServer::Get().StartCapture();
    rt.StepFrames(2);
    auto out = AudioServer::Get().StopCapture();
    ASSERT_FALSE(out.empty());
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioSourceTest, PlayWithoutAClipDoesNothing) {
    auto* s = GameObject::Create("Empty")->AddComponent<AudioSource>();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    // ExpectTime cannot be used here, because it reads the frequency of the clip.
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, TimeScaleDoesNotSlowAudio) {
    AudioSource* s = MakeSource(Constant(0.1f, 3.0));
    rt.SetTimeScale(0.25f);
    s->Play();
    rt.StepFrames(30);
    // Audio follows the unscaled frame time. Slowed to a quarter, the position would be 0.125.
    ExpectTime(s, 0.5);
}

// ---------------------------------------------------------------- playback speed

namespace {

// A tone of two partials (a voice is not one sine): 220 Hz and 330 Hz.
std::shared_ptr<AudioClip> Tone(double seconds, int rate) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // The lower partial is the stronger, so 220 is the frequency to find. If speed changed the
        // pitch, 1.5 would move it to 330 and 0.75 to 165.
        s[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 330 * t));
    }
    return AudioClip::Create("Tone", rate, 1, s);
}

// The frequency (1 Hz steps, 100 to 1000 Hz) with the most energy in the left
// channel (Goertzel's filter at each).
double DominantFrequency(const std::vector<float>& stereo, int rate) {
    // Only the even entries, the left channel, are read. One second of sound separates frequencies
    // 1 Hz apart, which suits the step of the search.
    const size_t n = stereo.size() / 2;
    double bestPower = -1, best = 0;
    for (int f = 100; f <= 1000; ++f) {
        const double k = 2 * std::cos(2 * M_PI * f / rate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            // Each sample is fed into a resonator tuned to f: the state grows when the signal
            // holds that frequency and stays small otherwise. The last two states give the power,
            // without a full transform.
            double s0 = stereo[2 * i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        // A tie keeps the lower frequency. With empty input every power is 0, and the first one
        // tried, 100, is returned.
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

}  // namespace

TEST_F(AudioSourceTest, SpeedChangesHowFastTheClipPlaysButNotItsPitch) {
    for (float speed : {0.75f, 1.0f, 1.25f, 1.5f}) {
        SCOPED_TRACE(speed);
        // Six seconds are enough for the fastest round, which uses 1.5 * 1.5 = 2.25 of them.
        AudioSource* s = MakeSource(Tone(6.0, 22050));
        s->SetSpeed(speed);
        EXPECT_EQ(s->speed(), speed);
        s->Play();
        rt.StepFrames(30);  // past the first grain's fade-in
        AudioServer::Get().StartCapture();
        rt.StepFrames(60);
        std::vector<float> out = AudioServer::Get().StopCapture();
        // One second of frames moves the clip on by `speed` seconds.
        EXPECT_NEAR(s->time(), 1.5f * speed, 0.03f);
        EXPECT_EQ(DominantFrequency(out, AudioServer::kSilentRate), 220);
        // The grains join smoothly: no loud gaps or doubled peaks.
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        // The two partials never crest together, so the tone itself peaks at about 0.476, inside
        // the band of 0.42 to 0.58. Two grains added at full strength would reach nearly twice
        // that.
        EXPECT_NEAR(peak, 0.5f, 0.08f);
        // Otherwise this tone would go on sounding in the capture of the next round.
        s->Stop();
    }
}

TEST_F(AudioSourceTest, ASpedUpClipEndsSoonerAndSeeksLandWhereAsked) {
    AudioSource* s = MakeSource(Tone(3.0, 22050));
    s->SetSpeed(1.5f);
    s->Play();
    rt.StepSeconds(1.0);
    s->SetTime(0.5f);
    rt.StepFrames(1);
    // One frame at 1.5 times the speed moves the clip by 0.025, to 0.525. The wider tolerance
    // allows for the grains, which do not follow the position sample by sample.
    EXPECT_NEAR(s->time(), 0.5f + 1.5f / 60, 0.02f);
    rt.StepSeconds(1.5);  // 2.5 s of the clip are left after the seek: 1.67 s at 1.5x
    // The position is now about 0.525 + 1.5 * 1.5 = 2.775 of 3 seconds. Another 0.3 seconds add
    // 0.45 and pass the end.
    EXPECT_TRUE(s->isPlaying());
    rt.StepSeconds(0.3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->state(), PlayState::Stopped);
}
