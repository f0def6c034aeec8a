/*
 * Tests camera input from the device node up to timed playback. V4l2Capture::Open must explain why
 * a path is no camera, ConvertV4l2Picture must turn raw YUYV and Motion-JPEG buffers into RGB
 * frames, and CameraSource must play a folder of images or a video file by the time passed to
 * Poll. The inputs are made by the tests themselves, mostly in a temporary folder, so no camera is
 * needed. Failures are checked by status and by the text of the reason.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/videodev2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TargetFrames.h"
#include "TestClip.h"
#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/services/media/CameraSource.h"
#include "platform/services/media/desktop/V4l2Capture.h"

namespace {

using platform::CameraFrame;
using platform::CameraSource;
using platform::CameraStatus;
using platform::V4l2Capture;

// Runs `f` on a thread that cannot override file permissions, so that a run as
// root meets a refusal as a visitor's account would (capabilities are per thread).
void WithoutPermissionOverride(const std::function<void()>& f) {
    // The reduced rights end with this thread, and the caller keeps its own. Joining before
    // returning keeps the captured reference to f valid.
    std::thread t([&] {
        // Version 3 of the interface spreads the capabilities over two 32-bit sets, hence the
        // array of two; pid 0 means the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        // A failed ASSERT returns from this lambda only: the test is marked failed and f is not
        // run.
        ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
        // Both capabilities sit in the first set, as bits 1 and 2. Only the effective set is
        // lowered, which needs no privilege, so this works for an ordinary account too.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
        ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
        f();
    });
    t.join();
}

// A path that must be refused, with the status and a part of the reason expected for it.
struct DeviceCase {
    const char* what;
    std::string path;
    CameraStatus status;
    const char* reason;
};

TEST(V4l2Capture, SaysWhyANodeCannotBeACamera) {
    testing_support::TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything opens it.
    std::ofstream(dir.File("plain")) << "not a device";
    std::ofstream(dir.File("locked")) << "";
    ::chmod(dir.File("locked").c_str(), 0);
    const DeviceCase cases[] = {
        {"a missing node", dir.File("video0"), CameraStatus::NoDevice, "No such file or directory"},
        {"a plain file", dir.File("plain"), CameraStatus::CannotOpen, "not a video capture device"},
        {"a device that is no camera", "/dev/null", CameraStatus::CannotOpen, "not a video capture device"},
        {"a folder", dir.path, CameraStatus::CannotOpen, "Is a directory"},
        {"a node the user may not open", dir.File("locked"), CameraStatus::PermissionDenied, "Permission denied"},
    };
    for (const auto& c : cases) {
        WithoutPermissionOverride([&] {
            // Starts as Running, which no case expects, so an Open that leaves the status
            // untouched fails the test.
            CameraStatus status = CameraStatus::Running;
            std::string reason;
            EXPECT_FALSE(V4l2Capture::Open(c.path, &status, &reason)) << c.what;
            EXPECT_EQ(status, c.status) << c.what;
            // The reason has to name the path as well as the cause.
            EXPECT_NE(reason.find(c.path + ": "), std::string::npos) << c.what << ": " << reason;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        });
    }
}

// A YUYV line: pixel pairs share their U and V.
std::vector<uint8_t> YuyvPicture(int width, int height, int bytesPerLine, uint8_t y, uint8_t u, uint8_t v) {
    // Lines are bytesPerLine apart, not width * 2. A converter that ignored this would read 0xEE
    // bytes as picture and miss the expected colour.
    std::vector<uint8_t> b(size_t(bytesPerLine) * size_t(height), 0xEE);  // padding stays 0xEE
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; x += 2) {
            // Two bytes a pixel: with 24 bytes a line, the pair at row 1, x 2 starts at 24 + 4 =
            // 28. Each step writes two pixels, so width should be even and bytesPerLine at least
            // width * 2.
            uint8_t* p = b.data() + size_t(row) * size_t(bytesPerLine) + size_t(x) * 2;
            p[0] = y, p[1] = u, p[2] = y, p[3] = v;
        }
    return b;
}

void ExpectColour(const CameraFrame& f, int r, int g, int b, const char* what) {
    // These checks come first because the sampling below would run outside an empty or short
    // buffer. A failure here leaves only this helper, and the calling test goes on.
    ASSERT_FALSE(f.empty()) << what;
    ASSERT_EQ(f.rgb.size(), size_t(f.width) * size_t(f.height) * 3) << what;
    // Samples the first, a middle and the last pixel. Dividing by 3 and multiplying again rounds
    // down to a red byte. The last pixel lies on the last line, where an error in line spacing has
    // added up.
    for (size_t at : {size_t(0), f.rgb.size() / 2 / 3 * 3, f.rgb.size() - 3}) {
        EXPECT_NEAR(f.rgb[at], r, 6) << what;
        EXPECT_NEAR(f.rgb[at + 1], g, 6) << what;
        EXPECT_NEAR(f.rgb[at + 2], b, 6) << what;
    }
}

TEST(V4l2Capture, YuyvBuffersBecomeRgbFramesPaddingAside) {
    struct Colour {
        const char* what;
        uint8_t y, u, v;
        int r, g, b;
    };
    // Video-range YUV (BT.601), as cameras send it.
    const Colour colours[] = {
        {"white", 235, 128, 128, 255, 255, 255},
        {"black", 16, 128, 128, 0, 0, 0},
        {"red", 81, 90, 240, 255, 0, 0},
        {"blue", 41, 240, 110, 0, 0, 255},
    };
    for (const auto& c : colours) {
        auto bytes = YuyvPicture(8, 4, 24, c.y, c.u, c.v);  // 8 bytes of padding a line
        std::string reason;
        // The 7 is an arbitrary frame index that has to come back unchanged.
        auto f = platform::ConvertV4l2Picture(V4L2_PIX_FMT_YUYV, 8, 4, 24, bytes, 7, &reason);
        ASSERT_TRUE(f) << c.what << ": " << reason;
        EXPECT_EQ(f->width, 8);
        EXPECT_EQ(f->height, 4);
        EXPECT_EQ(f->index, 7);
        ExpectColour(*f, c.r, c.g, c.b, c.what);
    }
}

// A camera's Motion-JPEG pictures often leave out the Huffman tables: the decoder
// must take the standard ones.
std::vector<uint8_t> WithoutHuffmanTables(const std::vector<uint8_t>& jpeg) {
    // Keeps the two-byte start-of-image marker, which has no length field.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    size_t pos = 2;
    // Walks the header segments up to start of scan (0xDA). The compressed data after it is not
    // divided into segments with lengths, so the rest is copied in one piece below.
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
        // Big-endian, and it counts its own two bytes but not the marker's: 00 10 means 16, and
        // the next segment starts 18 bytes on.
        size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        // 0xC4 marks a Huffman table segment, the only kind left out.
        if (jpeg[pos + 1] != 0xC4) out.insert(out.end(), jpeg.begin() + long(pos), jpeg.begin() + long(pos + 2 + length));
        pos += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + long(pos), jpeg.end());
    return out;
}

TEST(V4l2Capture, MotionJpegBuffersAreDecodedOrRefused) {
    testing_support::TempDir dir;
    CameraFrame orange;
    orange.width = 32;
    orange.height = 16;
    for (int i = 0; i < 32 * 16; ++i) orange.rgb.insert(orange.rgb.end(), {240, 140, 20});
    ASSERT_TRUE(targetframes::WriteImage(orange, dir.File("orange.jpg")));
    auto jpeg = platform::Files::ReadAllBytes(dir.File("orange.jpg"));
    ASSERT_TRUE(jpeg);
    auto bare = WithoutHuffmanTables(*jpeg);
    // Shows that there were tables to remove; otherwise both rounds below would test the same
    // bytes.
    ASSERT_LT(bare.size(), jpeg->size());

    // Pointers, so that the label further down can tell the two buffers apart by address.
    for (const auto* bytes : {&*jpeg, &bare}) {
        std::string reason;
        // A compressed picture has no fixed line length, so 0 is passed for it.
        auto f = platform::ConvertV4l2Picture(V4L2_PIX_FMT_MJPEG, 640, 480, 0, *bytes, 3, &reason);
        ASSERT_TRUE(f) << reason;
        EXPECT_EQ(f->width, 32);  // the picture's own size, whatever was agreed
        EXPECT_EQ(f->height, 16);
        EXPECT_EQ(f->index, 3);
        ExpectColour(*f, 240, 140, 20, bytes == &bare ? "without tables" : "with tables");
    }

    // A buffer that must give no frame, and a part of the reason expected.
    struct Bad {
        const char* what;
        uint32_t fourcc;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // These are converted as 8 x 4 at 16 bytes a line, so YUYV needs 64 bytes and the first case
    // has 48, one line short. The NV12 buffer has 64, so it is the format that gets it refused.
    const Bad bad[] = {
        {"a cut-off YUYV picture", V4L2_PIX_FMT_YUYV, std::vector<uint8_t>(8 * 2 * 3), "cut short"},
        {"a Motion-JPEG picture that is none", V4L2_PIX_FMT_MJPEG, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, "cannot be read"},
        {"an empty Motion-JPEG buffer", V4L2_PIX_FMT_MJPEG, {}, "cannot be read"},
        {"another format", V4L2_PIX_FMT_NV12, std::vector<uint8_t>(8 * 4 * 2), "NV12"},
    };
    for (const auto& b : bad) {
        std::string reason;
        EXPECT_FALSE(platform::ConvertV4l2Picture(b.fourcc, 8, 4, 16, b.bytes, 0, &reason)) << b.what;
        EXPECT_NE(reason.find(b.reason), std::string::npos) << b.what << ": " << reason;
    }
}

TEST(CameraSource, AFolderOfJpegAndPngFramesPlaysInNameOrder) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.File("frames"));
    const uint8_t colours[3][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
    const char* names[3] = {"a.jpg", "b.png", "c.jpeg"};
    for (int i = 0; i < 3; ++i) {
        CameraFrame f;
        f.width = 40;
        f.height = 30;
        for (int p = 0; p < 40 * 30; ++p) f.rgb.insert(f.rgb.end(), colours[i], colours[i] + 3);
        ASSERT_TRUE(targetframes::WriteImage(f, dir.File("frames/") + names[i]));
    }
    // Must not be counted as a frame: frameCount stays at 3 below.
    std::ofstream(dir.File("frames/notes.txt")) << "not a frame";
    // The "@2" at the end of the path sets two frames a second, so each frame lasts 0.5 s.
    auto source = CameraSource::Open(dir.File("frames") + "@2", /*loop=*/false);
    ASSERT_EQ(source->status(), CameraStatus::Running) << source->reason();
    EXPECT_EQ(source->frameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Polls at 0.1, 0.6 and 1.1 s fall in frames 0, 1 and 2; the second poll 0.1 s later is
        // still within the same frame.
        auto f = source->Poll(0.5 * i + 0.1);
        ASSERT_TRUE(f) << i;
        EXPECT_EQ(f->index, i);
        ExpectColour(*f, colours[i][0], colours[i][1], colours[i][2], names[i]);
        EXPECT_FALSE(source->Poll(0.5 * i + 0.2)) << "the same frame is not handed out twice";
    }
    // Three frames of 0.5 s end at 1.5 s, and without looping the source then reports Ended.
    EXPECT_FALSE(source->Poll(1.6));
    EXPECT_EQ(source->status(), CameraStatus::Ended);

    // A file among the frames that is no picture stops the source, saying which.
    std::ofstream(dir.File("frames/b.png"), std::ios::trunc) << "damaged";
    // The damage shows only when b.png is due at 0.5 s; a.jpg before it is still delivered.
    source = CameraSource::Open(dir.File("frames") + "@2");
    EXPECT_TRUE(source->Poll(0));
    EXPECT_FALSE(source->Poll(0.5));
    EXPECT_EQ(source->status(), CameraStatus::CannotOpen);
    EXPECT_NE(source->reason().find("not a picture: " + dir.File("frames/b.png")), std::string::npos) << source->reason();
}

// The test clip: one flat colour a second (red, green, blue), ten pictures a second.
int SecondOf(const CameraFrame& f) {
    // Offset of the centre pixel's red byte: for 64 x 48 it is (24 * 64 + 32) * 3 = 4704.
    const uint8_t* p = f.rgb.data() + (size_t(f.height / 2) * size_t(f.width) + size_t(f.width / 2)) * 3;
    for (int s = 0; s < 3; ++s) {
        unsigned char rgb[3];
        testclips::ColourOfSecond(s, rgb);
        if (std::abs(p[0] - rgb[0]) < 40 && std::abs(p[1] - rgb[1]) < 40 && std::abs(p[2] - rgb[2]) < 40) return s;
    }
    return -1;
}

TEST(CameraSource, AVideoFilePlaysOnTheClockAndLoops) {
    testing_support::TempDir dir;
    std::string clip = dir.File("clip.mkv");
    testclips::ClipSpec spec;
    spec.sound = false;
    std::string error;
    ASSERT_TRUE(testclips::WriteClip(clip, spec, &error)) << error;

    auto once = CameraSource::Open(clip, /*loop=*/false);
    ASSERT_EQ(once->status(), CameraStatus::Running) << once->reason();
    EXPECT_DOUBLE_EQ(once->frameRate(), 10);
    EXPECT_NEAR(once->frameCount(), 20, 1);  // from the length when the file does not count them
    auto first = once->Poll(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(SecondOf(*first), 0);
    // Picture 1 is due at 0.1 s, so there is nothing new yet.
    EXPECT_FALSE(once->Poll(0.05));
    // 1.25 s at ten a second is 12.5, so picture 12 is showing, in the green second.
    auto later = once->Poll(1.25);  // frames skipped over are not handed out
    ASSERT_TRUE(later);
    EXPECT_EQ(later->index, 12);
    EXPECT_EQ(SecondOf(*later), 1);
    EXPECT_FALSE(once->Poll(2.5));
    EXPECT_EQ(once->status(), CameraStatus::Ended);

    auto looping = CameraSource::Open(clip, /*loop=*/true);
    // The index keeps counting across passes: 2.05 s gives 20, although the picture is number 0 of
    // the clip.
    auto again = looping->Poll(2.05);  // the clip's first picture, on its second pass
    ASSERT_TRUE(again);
    EXPECT_EQ(again->index, 20);
    EXPECT_EQ(SecondOf(*again), 0);
    // Two passes take 4 s, so this is 1.15 s into the third, in the green second; the index is 51.
    auto third = looping->Poll(5.15);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->index, 51);
    EXPECT_EQ(SecondOf(*third), 1);
    EXPECT_EQ(looping->status(), CameraStatus::Running);

    std::ofstream(dir.File("text.mkv")) << "not a video";
    // Open hands back a source even when it fails, and the status and reason are read from that.
    auto bad = CameraSource::Open(dir.File("text.mkv"));
    EXPECT_EQ(bad->status(), CameraStatus::CannotOpen);
    EXPECT_NE(bad->reason().find("not a video this build can play"), std::string::npos) << bad->reason();
}

}  // namespace
