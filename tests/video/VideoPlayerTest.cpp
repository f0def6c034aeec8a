/*
 * Drives a VideoPlayer one runtime frame at a time over a generated clip whose seconds are flat
 * red, then green, and checks picture, clock, sound and events against each other. The fixture
 * writes the clip to a temporary folder, attaches a player to it and logs its events together with
 * the frame they came on. The tests then step frames, 60 to the second, and compare the player's
 * time with the colour its texture shows. Frame numbers are part of the expected results, so an
 * extra step before Prepare or Play shifts them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestClip.h"
#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioServer.h"
#include "platform/scene/video/VideoPlayer.h"

namespace {

using platform::VideoPlayer;

// Which second of the test clip the texture shows: 0 red, 1 green, 2 blue; -1 other.
int SecondShown(const VideoPlayer& p) {
    if (!p.texture()) return -1;
    platform::Color32 c = p.texture()->GetPixel32(p.texture()->width() / 2, p.texture()->height() / 2);
    for (int s = 0; s < 3; ++s) {
        unsigned char rgb[3];
        testclips::ColourOfSecond(s, rgb);
        // A channel may be off by up to 39, which leaves room for encoding and colour conversion
        // while the three colours stay distinct.
        if (std::abs(c.r - rgb[0]) < 40 && std::abs(c.g - rgb[1]) < 40 && std::abs(c.b - rgb[2]) < 40) return s;
    }
    return -1;
}

class VideoPlayerTest : public testing_support::RuntimeTest {
protected:
    VideoPlayerTest() {
        std::string error;
        EXPECT_TRUE(testclips::WriteClip(clip, {}, &error)) << error;
        player = platform::GameObject::Create("Video")->AddComponent<VideoPlayer>();
        player->url = clip;
        player->prepareCompleted.AddListener([this](VideoPlayer*) { events.push_back("prepared @" + std::to_string(rt.frameCount())); });
        player->loopPointReached.AddListener([this](VideoPlayer*) { events.push_back("end @" + std::to_string(rt.frameCount())); });
        // This step is counted in the expected events: Prepare called right after it is reported
        // as "prepared @2".
        rt.StepFrames(1);
    }
    testing_support::TempDir dir;
    // Built from dir, so dir has to stay declared above it.
    std::string clip = dir.File("clip.mkv");
    // Belongs to its GameObject; a test that destroys that object must point this at another
    // player first or straight after.
    VideoPlayer* player = nullptr;
    // Events in order of arrival, as name and frame count, for example "end @122".
    std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, PreparesThenPlaysPicturesAndSoundOnTheClock) {
    player->Prepare();
    EXPECT_FALSE(player->isPrepared());  // told at the start of the next frame
    rt.StepFrames(1);
    ASSERT_TRUE(player->isPrepared());
    EXPECT_EQ(events, std::vector<std::string>{"prepared @2"});
    EXPECT_NEAR(player->length(), 2.0, 0.05);
    EXPECT_TRUE(player->hasSound());
    ASSERT_TRUE(player->texture());
    EXPECT_EQ(player->texture()->width(), 64);
    EXPECT_EQ(SecondShown(*player), 0);  // the first picture stands ready

    auto& audio = platform::AudioServer::Get();
    // Capture begins before Play so that the first samples of the tone are included.
    audio.StartCapture();
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    rt.StepFrames(60);  // one second
    EXPECT_NEAR(player->time(), 1.0, 0.02);
    EXPECT_EQ(SecondShown(*player), 1);
    // One second at ten pictures a second is picture 10, the first green one.
    EXPECT_EQ(player->frame(), 10);
    std::vector<float> heard = audio.StopCapture();
    float loudest = 0;
    // Samples swing both ways around zero, so the peak is taken over absolute values.
    for (float s : heard) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.1f);  // the tone, through the mixer
}

TEST_F(VideoPlayerTest, PauseHoldsThePlaceAndStopRewinds) {
    player->Play();  // prepares first
    // This frame goes to preparing; the clock starts after it, so the 30 frames that follow make
    // 0.5 s.
    rt.StepFrames(1);
    ASSERT_TRUE(player->isPlaying());
    rt.StepFrames(30);
    player->Pause();
    double at = player->time();
    EXPECT_NEAR(at, 0.5, 0.02);
    rt.StepFrames(30);
    // Compared exactly, because a paused clock may not creep at all.
    EXPECT_EQ(player->time(), at);
    EXPECT_FALSE(player->isPlaying());
    player->Play();
    // Resumes from 0.5 s: 42 / 60 = 0.7 s more gives 1.2 s, inside the green second.
    rt.StepFrames(42);
    EXPECT_NEAR(player->time(), 1.2, 0.02);
    EXPECT_EQ(SecondShown(*player), 1);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    // No frame is stepped after Stop, so time, texture and frame number must be back at the start
    // as soon as it returns.
    EXPECT_EQ(player->time(), 0);
    EXPECT_EQ(SecondShown(*player), 0);
    EXPECT_EQ(player->frame(), 0);
}

// One run to the end of the clip; the frame numbers in events count from the start of the case.
struct EndCase {
    const char* what;
    bool looping;
    std::vector<std::string> events;
    bool playingAfter;
};

TEST_F(VideoPlayerTest, TheEndIsTheLoopPoint) {
    const EndCase cases[] = {
        // Prepared on the frame after Play; two seconds of 1/60 s frames after that.
        {"once", false, {"prepared @2", "end @122"}, false},
        {"looping", true, {"prepared @2", "end @122", "end @242"}, true},
    };
    for (const auto& c : cases) {
        events.clear();
        player->Stop();
        // A fresh player per case has to prepare again and carries over no position. The listeners
        // added by the fixture go with the old player, so both are added again below.
        auto* p = platform::GameObject::Create("Video")->AddComponent<VideoPlayer>();
        platform::Object::DestroyImmediate(player->gameObject());
        player = p;
        player->url = clip;
        player->isLooping = c.looping;
        player->prepareCompleted.AddListener([this](VideoPlayer*) { events.push_back("prepared @" + std::to_string(rt.frameCount())); });
        player->loopPointReached.AddListener([this](VideoPlayer*) { events.push_back("end @" + std::to_string(rt.frameCount())); });
        // Taken before the step, so Play falls on relative frame 1 and preparation is reported on
        // 2. Two seconds are 120 frames, which puts the ends at 122 and 242.
        int start = int(rt.frameCount());
        rt.StepFrames(1);
        player->Play();
        // Reaches relative frame 251: past the second end at 242 and well short of a third at 362.
        rt.StepFrames(250);
        // Renumbered from this case's start, so both cases read alike.
        std::vector<std::string> relative;
        for (auto& e : events) {
            // With start at 252, "prepared @254" becomes "prepared @2".
            auto at = e.find('@');
            relative.push_back(e.substr(0, at + 1) + std::to_string(std::stoi(e.substr(at + 1)) - start));
        }
        // Comparing the whole list also catches a surplus event, such as a second end without
        // looping.
        EXPECT_EQ(relative, c.events) << c.what;
        EXPECT_EQ(player->isPlaying(), c.playingAfter) << c.what;
        if (!c.looping) {
            EXPECT_EQ(SecondShown(*player), 1) << c.what;  // its last picture
        }
    }
}

TEST_F(VideoPlayerTest, AFileThatIsNoVideoIsReported) {
    std::string said;
    auto* bad = platform::GameObject::Create("Bad")->AddComponent<VideoPlayer>();
    bad->url = dir.File("missing.mkv");
    bad->errorReceived.AddListener([&](VideoPlayer*, std::string m) { said = m; });
    bool prepared = false;
    bad->prepareCompleted.AddListener([&](VideoPlayer*) { prepared = true; });
    // Play without a Prepare must report the failure as well, both to the listener and in the log
    // with the file's name.
    bad->Play();
    rt.StepFrames(2);
    EXPECT_FALSE(prepared);
    EXPECT_FALSE(bad->isPlaying());
    EXPECT_NE(said.find("cannot play"), std::string::npos) << said;
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "missing.mkv"));
}

}  // namespace
