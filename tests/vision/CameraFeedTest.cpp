/*
 * Checks how a CameraFeed puts camera frames on a portrait screen, using a folder with one image
 * in place of a camera. The source override is set before the feed is created; two frames are then
 * stepped, the camera status is read from VisionServer and the drawn screen is compared pixel by
 * pixel with known colour bands. The second test covers the black screen shown when there is no
 * device.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TargetFrames.h"
#include "TestSupport.h"
#include "platform/scene/ui/RawImage.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/vision/CameraFeed.h"
#include "platform/scene/vision/VisionServer.h"
#include "ui/UiFixture.h"

namespace {

using platform::CameraFeed;
using platform::Color32;
using platform::VisionServer;

// 640 x 480: red, with a green band at x 300-340 and a blue one at the far left.
platform::CameraFrame Bands() {
    platform::CameraFrame f;
    f.width = 640;
    f.height = 480;
    f.rgb.resize(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &f.rgb[size_t(y * 640 + x) * 3];
            // The bands do not overlap, so a pixel is green, blue or the red of the rest.
            bool green = x >= 300 && x < 340, blue = x < 100;
            p[0] = green || blue ? 0 : 220;
            p[1] = green ? 200 : 0;
            p[2] = blue ? 220 : 0;
        }
    return f;
}

bool Near(Color32 c, int r, int g, int b) { return std::abs(c.r - r) < 30 && std::abs(c.g - g) < 30 && std::abs(c.b - b) < 30; }

class CameraFeedTest : public testing_support::UiTest {
protected:
    // The override is static and outlasts the test, while the folder it names is deleted with the
    // test's TempDir.
    ~CameraFeedTest() override { VisionServer::SetSourceOverride(""); }
    CameraFeed* MakeFeed() {
        auto* canvas = MakeCanvas();
        return platform::CreateUIObject("Feed", canvas->gameObject())->gameObject()->AddComponent<CameraFeed>();
    }
};

TEST_F(CameraFeedTest, FillsThePortraitScreenCroppedNotStretched) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.File("cam"));
    ASSERT_TRUE(targetframes::WriteImage(Bands(), dir.File("cam/0.png")));
    VisionServer::SetSourceOverride(dir.File("cam"));
    auto* feed = MakeFeed();
    rt.StepFrames(2);
    EXPECT_EQ(VisionServer::Get().cameraStatus(), platform::CameraStatus::Running);
    ASSERT_TRUE(feed->texture());
    EXPECT_EQ(feed->texture()->width(), 640);
    auto shot = Draw();
    // Scaled to the screen's 960 rows (x2), the frame's middle 270 columns (185 to
    // 455) fill the 540 pixels: the green band lies at 230 to 310.
    for (int y : {5, 480, 955}) {
        // Screen x maps to frame column 185 + x / 2. So 235 and 305 fall on 302.5 and 337.5, just
        // inside the green band, while 220 and 320 fall on 295 and 345, just outside. Stretching
        // all 640 columns over the width would instead bring blue to pixel 2.
        EXPECT_TRUE(Near(shot->GetPixel32(235, y), 0, 200, 0)) << y;
        EXPECT_TRUE(Near(shot->GetPixel32(305, y), 0, 200, 0)) << y;
        EXPECT_TRUE(Near(shot->GetPixel32(220, y), 220, 0, 0)) << y;
        EXPECT_TRUE(Near(shot->GetPixel32(320, y), 220, 0, 0)) << y;
        // The blue edge of the frame is cropped away.
        EXPECT_TRUE(Near(shot->GetPixel32(2, y), 220, 0, 0)) << y;
    }
}

TEST_F(CameraFeedTest, BlackWithoutACamera) {
    // Relies on the machine having no node of this name.
    VisionServer::SetSourceOverride("/dev/video98");
    MakeFeed();
    rt.StepFrames(2);
    EXPECT_EQ(VisionServer::Get().cameraStatus(), platform::CameraStatus::NoDevice);
    auto shot = Draw();
    EXPECT_TRUE(Near(shot->GetPixel32(270, 480), 0, 0, 0));
}

}  // namespace
