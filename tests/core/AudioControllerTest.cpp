/*
 * Exercises how AudioController picks a source for each sound: a free one if there is one, a new
 * one while under the cap, and otherwise the one playing longest. The fixture loads a scene
 * holding one controller, and the tests reach it through I(). They then call Play and read the
 * sources list by index, since the index shows whether a source was added, reused or left alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "toolkit/core/AudioController.h"

using namespace platform;
using Kest::AudioController;

namespace {

// The sample count follows from the length: 0.1 seconds at 8000 per second gives 800 samples in
// one channel.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.25f);
    return AudioClip::Create(name, 8000, 1, samples);
}

class AudioControllerTest : public testing_support::RuntimeTest {
protected:
    AudioControllerTest() {
        // The order matters, because scenes are loaded by index: 0 has a controller and 1 has
        // none.
        rt.SetBuildList({{"Sounds", [](Scene&) { GameObject::Create("Audio")->AddComponent<AudioController>(); }},
                         {"Silent", [](Scene&) {}}});
        rt.LoadSceneNow(0);
    }
};

TEST_F(AudioControllerTest, SetUpOnFirstUseWithOneQuietSource) {
    AudioController* a = AudioController::I();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AudioController::I(), a);
    ASSERT_EQ(a->sources.size(), 1u);
    EXPECT_FALSE(a->sources[0]->isPlaying());
    EXPECT_EQ(a->GetSilent(), a->sources[0].get());
}

TEST_F(AudioControllerTest, OverlappingSoundsGetTheirOwnSources) {
    AudioController* a = AudioController::I();
    // The lengths straddle the half second stepped below, so by then one sound has ended and the
    // other still plays.
    auto longOne = Tone("Long", 2.0f);
    auto shortOne = Tone("Short", 0.1f);
    a->Play(longOne);
    a->Play(shortOne);
    ASSERT_EQ(a->sources.size(), 2u) << "the first is busy, so a second joins";
    EXPECT_EQ(a->sources[0]->clip(), longOne);
    EXPECT_EQ(a->sources[1]->clip(), shortOne);
    EXPECT_TRUE(a->sources[0]->isPlaying());
    EXPECT_TRUE(a->sources[1]->isPlaying());
    EXPECT_EQ(a->GetSilent(), nullptr);

    rt.StepSeconds(0.5);  // the short one has ended; its source is free again
    a->Play(shortOne);
    EXPECT_EQ(a->sources.size(), 2u);
    EXPECT_TRUE(a->sources[0]->isPlaying()) << "the long sound was not cut off";
}

// A burst of sounds reuses the source playing longest once the cap is reached.
TEST_F(AudioControllerTest, ExtraSourcesAreCappedAndTheOldestIsReused) {
    AudioController* a = AudioController::I();
    a->maxSources = 3;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 5; ++i) clips.push_back(Tone(("Tone" + std::to_string(i)).c_str(), 5.0f));
    // No frame is stepped between these calls, so none of the five-second clips can end and the
    // fourth Play finds all three sources busy.
    for (int i = 0; i < 3; ++i) a->Play(clips[static_cast<size_t>(i)]);
    ASSERT_EQ(a->sources.size(), 3u);
    a->Play(clips[3]);
    ASSERT_EQ(a->sources.size(), 3u) << "no source beyond the cap";
    EXPECT_EQ(a->sources[0]->clip(), clips[3]) << "the first sound was the oldest";
    EXPECT_TRUE(a->sources[0]->isPlaying());
    EXPECT_EQ(a->sources[1]->clip(), clips[1]);
    // Source 0 was just restarted, so the order from oldest to newest is now 1, 2, 0.
    a->Play(clips[4]);
    EXPECT_EQ(a->sources.size(), 3u);
    EXPECT_EQ(a->sources[1]->clip(), clips[4]) << "then the second; the one just restarted is the newest";
    EXPECT_EQ(a->sources[0]->clip(), clips[3]);
    EXPECT_EQ(a->sources[2]->clip(), clips[2]);
}

TEST_F(AudioControllerTest, NoneWithoutAControllerInTheScene) {
    ASSERT_NE(AudioController::I(), nullptr);
    rt.LoadSceneNow(1);
    EXPECT_EQ(AudioController::I(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "AudioController"));
}

}  // namespace
