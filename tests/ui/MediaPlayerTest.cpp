/*
 * Plays generated silent clips through an AudioSource and compares the player's state, time label
 * and progress line with the audio clock. One fixture template builds the same scene for the base
 * player and the Tapestry player, and the alias a test uses decides which of them runs. Load
 * assigns a clip, calls SetNewClip and then ResetClip; the tests go on with Play, Pause or
 * PlayPause and step time forward. TapestryCircleTest adds a pulsing circle to that scene. The
 * transcript tests at the end only parse text and need no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "toolkit/animation/TM_RectTransform.h"
#include "toolkit/ui/KUI_MediaPlayer.h"
#include "toolkit/ui/KUI_Transcript.h"
#include "ui/WidgetFixture.h"

using namespace platform;
using namespace Kest;

namespace {

std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds) {
    // At 1000 samples a second on one channel, a sample is a millisecond, so 95.4 seconds makes
    // 95400 samples. The added half rounds to the nearest count, since the cast alone would drop a
    // sample whenever the product fell just short.
    std::vector<float> samples(static_cast<size_t>(seconds * 1000.0f + 0.5f), 0.0f);
    return AudioClip::Create(name, 1000, 1, samples);
}

TEST(MediaPlayerTime, MinutesAndWholeSecondsInTwoDigitsWithoutHours) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut, so 9.99 reads 00:09, but a value a hair below a whole second counts as
    // that second: 59.9999 reads 01:00. Hours are dropped, so 3660 seconds, an hour and a minute,
    // also reads 01:00. Negative and infinite times read 00:00.
    const Case cases[] = {
        {95.4f, "01:35"}, {0, "00:00"},     {9.99f, "00:09"},  {59.9999f, "01:00"},
        {600, "10:00"},   {3660, "01:00"}, {-3, "00:00"},     {INFINITY, "00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(KUI_MediaPlayer::FormatTime(c.seconds), c.text) << c.seconds;
}

// A player with its button look, a 600 wide progress line that grows linearly
// and a time label, playing into a source on its own object.
template <class Player> class MediaPlayerFixture : public widget_test::WidgetTest {
protected:
    MediaPlayerFixture() {
        // Stays open until the constructor returns, so the player wakes with its source, toggles,
        // line and label all assigned.
        Runtime::ConstructionScope scope;
        GameObject* g = MakeRect("Player", root(), {0, -600}, {900, 300})->gameObject();
        player = g->AddComponent<Player>();
        source = g->AddComponent<AudioSource>();
        player->audioSource.Reset(source);
        player->playPauseToggle.Reset(MakeToggle("PlayPause", g, 0.15f));
        line = MakeRect("Line", g, {0, -80}, {600, 12});
        KToggle* lineToggle = line->gameObject()->AddComponent<KToggle>();
        // Only the rect and the curve are set here; the player itself fills in the closed and open
        // widths from the line's size, 0 and 600.
        auto sizer = std::make_unique<TM_RcT_SizeX>();
        sizer->rtrSrc.Reset(line);
        // A straight curve makes the width a plain proportion of the time played, which is what
        // lets the tests compute it as 600 * played / length.
        sizer->curve = AnimationCurve::Linear(0, 0, 1, 1);
        lineToggle->AddModule(std::move(sizer));
        player->audioLineToggle.Reset(lineToggle);
        player->audioLineRT.Reset(line);
        player->timeText.Reset(MakeRect("Time", g, {300, 0}, {200, 60})->gameObject()->AddComponent<RichTextLabel>());
    }
    float LineWidth() const { return line->sizeDelta().x; }
    std::string Label() const { return player->timeText->text(); }
    void Load(float seconds) {
        // The clip has to be assigned first, because SetNewClip takes length, label and line time
        // from it. ResetClip then puts the player at the start with its paused look.
        player->audioClip = Silence("narration", seconds);
        player->SetNewClip();
        player->ResetClip();
    }

    Player* player = nullptr;
    AudioSource* source = nullptr;
    RectTransform* line = nullptr;
};

using MediaPlayerTest = MediaPlayerFixture<KUI_MediaPlayer>;
using TapestryPlayerTest = MediaPlayerFixture<KUI_MediaPlayer_Tapestry>;

TEST_F(MediaPlayerTest, ANewClipShowsItsLengthAndSetsTheLineTime) {
    // Read before any clip is set: the widths come from the layout, not from the clip.
    auto* sizer = player->audioLineToggle->GetModuleOfType<TM_RcT_SizeX>();
    EXPECT_EQ(sizer->sizeXOff, 0);
    EXPECT_EQ(sizer->sizeXOn, 600) << "the track's width at creation";
    player->audioClip = Silence("narration", 95.4f);
    player->SetNewClip();
    // 95.4 seconds is one minute and 35 whole seconds.
    EXPECT_EQ(Label(), "01:35");
    EXPECT_NEAR(player->audioTime, 95.4f, 1e-3f);
    EXPECT_NEAR(player->audioLineToggle->time, 95.4f, 1e-3f);
    EXPECT_EQ(source->clip(), player->audioClip);
}

TEST_F(MediaPlayerTest, TheCountdownAndTheLineFollowTheAudioClock) {
    Load(95.4f);
    player->PlayPause();
    EXPECT_TRUE(player->isPlaying);
    EXPECT_EQ(source->state(), PlayState::Playing);
    EXPECT_TRUE(player->playPauseToggle->isOpen) << "the pause symbol shows";

    StepSeconds(10);
    // The later checks use the source's own time instead of the ten seconds stepped, because the
    // audio clock may differ from the frame clock by a few hundredths.
    float played = source->time();
    EXPECT_NEAR(played, 10, 0.05f);
    EXPECT_EQ(Label(), KUI_MediaPlayer::FormatTime(95.4f - played));
    // 95.4 - 10 leaves 85.4 seconds, shown as 01:25.
    EXPECT_EQ(Label(), "01:25");
    EXPECT_NEAR(player->elapsedTime, 95.4f - played, 0.02f) << "it holds the time left";
    // About 600 * 10 / 95.4, or 63 units.
    EXPECT_NEAR(LineWidth(), 600 * played / 95.4f, 0.2f);

    // A slowed game clock does not slow the narration, and the player keeps with the sound.
    Time::SetTimeScale(0.5f);
    // 240 frames are four seconds of sound but only two of game time at half speed. The source
    // must reach 14 seconds, leaving 81.4, which reads 01:21.
    rt.StepFrames(240);
    // The time scale is global, so it is put back before the checks; left at a half it would slow
    // whatever is stepped afterwards.
    Time::SetTimeScale(1);
    played = source->time();
    EXPECT_NEAR(played, 14, 0.05f);
    EXPECT_EQ(Label(), "01:21");
    EXPECT_NEAR(LineWidth(), 600 * played / 95.4f, 0.2f);
}

TEST_F(MediaPlayerTest, PauseHoldsSoundLineAndLabelAndPlayContinuesToTheEnd) {
    Load(4);
    player->Play();
    StepSeconds(2);
    player->PlayPause();
    EXPECT_FALSE(player->isPlaying);
    EXPECT_EQ(source->state(), PlayState::Paused);
    EXPECT_FALSE(player->playPauseToggle->isOpen);
    // Taken as a snapshot right after the pause and later compared for exact equality, since a
    // paused player may not move even slightly.
    float at = source->time();
    float width = LineWidth();
    std::string label = Label();
    // Two of four seconds give half of 600. The tolerance of 3 units is 0.02 seconds of play, as
    // the line grows 150 units a second here.
    EXPECT_NEAR(width, 300, 3) << "half way";
    EXPECT_EQ(label, "00:02");
    StepSeconds(1);
    EXPECT_EQ(source->time(), at);
    EXPECT_EQ(LineWidth(), width);
    EXPECT_EQ(Label(), label);

    player->PlayPause();
    StepSeconds(1);
    EXPECT_NEAR(source->time(), at + 1, 0.05f) << "resumed where it paused";
    EXPECT_EQ(Label(), "00:01");
    EXPECT_NEAR(LineWidth(), 450, 3);
    // About one second is left, so 1.2 carries the source past its end; the line must stop at
    // exactly its full width.
    StepSeconds(1.2f);
    EXPECT_EQ(source->state(), PlayState::Stopped);
    EXPECT_EQ(Label(), "00:00");
    EXPECT_EQ(LineWidth(), 600);
    EXPECT_TRUE(player->isPlaying) << "it stays in the playing state until paused or reset";
}

// The button shows the state it is in, whatever came before: a repeated call does not flip it.
TEST_F(MediaPlayerTest, TheButtonLookIsSetFromTheStateNotFlipped) {
    Load(30);
    struct Step {
        const char* call;
        bool pauseSymbol;
    };
    // The sequence starts with a pause on a player that is already paused and repeats both calls,
    // so a button that merely flipped would show the wrong symbol.
    for (const Step& step : {Step{"pause", false}, Step{"play", true}, Step{"play", true}, Step{"pause", false},
                             Step{"pause", false}, Step{"playpause", true}, Step{"playpause", false}}) {
        std::string call = step.call;
        if (call == "play") player->Play();
        else if (call == "pause") player->Pause();
        else player->PlayPause();
        // Twice the toggle's 0.15 seconds, so its progress has landed on exactly 0 or 1.
        StepSeconds(0.3f);
        EXPECT_EQ(player->playPauseToggle->isOpen, step.pauseSymbol) << "after " << call;
        EXPECT_EQ(player->playPauseToggle->progress, step.pauseSymbol ? 1.0f : 0.0f) << "after " << call;
    }
}

TEST_F(MediaPlayerTest, ResetRewindsTheSourceAndRestoresThePausedLook) {
    Load(30);
    // A second reset in a row, on a player that has not played, must leave the button closed.
    player->ResetClip();
    StepSeconds(0.3f);
    EXPECT_FALSE(player->playPauseToggle->isOpen);

    player->Play();
    StepSeconds(3);
    player->Pause();
    // Rewinding goes further than a pause: source time and line width return to 0 and the label
    // shows the full length again.
    player->ResetClip();
    EXPECT_FALSE(player->isPlaying);
    EXPECT_EQ(source->state(), PlayState::Stopped);
    EXPECT_EQ(source->time(), 0);
    EXPECT_EQ(LineWidth(), 0);
    EXPECT_EQ(Label(), "00:30");
    // A label update still running would count down from 00:30 during this second.
    StepSeconds(1);
    EXPECT_EQ(Label(), "00:30") << "the label task stopped";

    player->Play();
    StepSeconds(1);
    EXPECT_NEAR(source->time(), 1, 0.05f) << "from the beginning";
}

TEST_F(MediaPlayerTest, WithoutAClipTheBasePlayerShowsNothingToPlay) {
    Load(10);
    player->audioClip = nullptr;
    player->SetNewClip();
    EXPECT_EQ(player->audioTime, 0);
    EXPECT_EQ(Label(), "00:00");
    player->Play();
    rt.Step();
    // With a length of zero the line has nothing to grow through, so it stands at full width after
    // a single step.
    EXPECT_EQ(LineWidth(), 600);
}

TEST_F(MediaPlayerTest, ALineWithoutAWidthModuleGetsOne) {
    KUI_MediaPlayer* p = nullptr;
    RectTransform* bare = nullptr;
    {
        Runtime::ConstructionScope scope;
        GameObject* g = MakeRect("Bare", root(), {0, 0}, {100, 100})->gameObject();
        p = g->AddComponent<KUI_MediaPlayer>();
        bare = MakeRect("BareLine", g, {0, 0}, {400, 10});
        // The toggle gets no module here; the player has to add one when the scope closes, bound
        // to the line and opening to its width of 400.
        p->audioLineToggle.Reset(bare->gameObject()->AddComponent<KToggle>());
        p->audioLineRT.Reset(bare);
    }
    auto* sizer = p->audioLineToggle->GetModuleOfType<TM_RcT_SizeX>();
    ASSERT_TRUE(sizer);
    EXPECT_EQ(sizer->sizeXOn, 400);
    EXPECT_EQ(sizer->rtrSrc.get(), bare);
}

TEST_F(TapestryPlayerTest, WithoutAClipTheTapestryPlayerKeepsThePreviousLength) {
    Load(95.4f);
    // Unlike the base player, which falls to a length of 0 without a clip, this one leaves length,
    // label and line time as the last clip set them.
    player->audioClip = nullptr;
    player->SetNewClip();
    EXPECT_NEAR(player->audioTime, 95.4f, 1e-3f);
    EXPECT_EQ(Label(), "01:35");
    EXPECT_NEAR(player->audioLineToggle->time, 95.4f, 1e-3f);
}

TEST_F(TapestryPlayerTest, TheFinishActionRunsOnceWhenTheNarrationEnds) {
    int finished = 0, heard = 0;
    player->SetAudioFinishAction([&] { ++finished; });
    // The action and the event are two separate ways to hear of the end, so each has its own
    // counter.
    player->audioPlayedToEnd.AddListener([&] { ++heard; });
    Load(1);
    player->Play();
    StepSeconds(0.5f);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(heard, 0);
    StepSeconds(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(heard, 1);
    // Another second past the end: the player is stepped on after the clip is over, and neither
    // counter may rise again.
    StepSeconds(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(heard, 1);
}

class TapestryCircleTest : public TapestryPlayerTest {
protected:
    TapestryCircleTest() {
        // Attached after the base fixture has closed its scope, so the player is already awake
        // when it receives the circle. One second is the length of a rise from 0 to 1.
        circle = MakeToggle("Circle", player->gameObject(), 1.0f);
        player->backgroundCircle.Reset(circle);
        // Thirty seconds is far longer than these tests play, so the end of the clip does not
        // interfere with the pulse.
        Load(30);
    }
    // Plays until the pulse stands at `at`, pauses, and returns the pulse's progress frame by frame.
    std::vector<float> PauseAt(float at) {
        // The wait below ends only when the pulse reaches `at`, so `at` must be a value it really
        // gets to, such as 0.3 or 0.7.
        player->Play();
        while (circle->progress < at) rt.Step();
        player->Pause();
        std::vector<float> seen;
        // Forty frames are two thirds of a second, enough for the remaining 0.3 of a rise from 0.7
        // or for a fall from 0.3 to 0.
        for (int i = 0; i < 40; ++i) {
            rt.Step();
            seen.push_back(circle->progress);
        }
        return seen;
    }
    KToggle* circle = nullptr;
};

TEST_F(TapestryCircleTest, PlayStartsThePulseAndANewClipStopsIt) {
    player->Play();
    StepSeconds(1.5f);
    // Still running after 1.5 seconds although one rise takes 1, so the pulse repeats while the
    // player plays.
    EXPECT_TRUE(circle->isRunning());
    player->audioClip = Silence("other", 5);
    player->SetNewClip();
    EXPECT_FALSE(circle->isRunning());
    EXPECT_EQ(circle->progress, 0);
}

TEST_F(TapestryCircleTest, PausedLateInItsCycleThePulseRunsToFullThenVanishes) {
    int fullShows = 0;
    circle->onShow.AddListener([&] { ++fullShows; });
    std::vector<float> seen = PauseAt(0.7f);
    EXPECT_EQ(fullShows, 1) << "it goes on to full";
    EXPECT_GT(seen[0], 0.7f);
    // Rising until full, then nothing from one frame to the next.
    auto gone = std::find(seen.begin(), seen.end(), 0.0f);
    ASSERT_NE(gone, seen.end());
    // Rules out a pulse that vanished on the first frame, and keeps the std::prev below from
    // stepping in front of the vector.
    ASSERT_NE(gone, seen.begin());
    EXPECT_GT(*std::prev(gone), 0.9f);
    for (auto it = seen.begin() + 1; it != gone; ++it) EXPECT_GT(*it, *std::prev(it));
    EXPECT_EQ(seen.back(), 0);
    EXPECT_FALSE(circle->isOpen);
}

TEST_F(TapestryCircleTest, PausedEarlyInItsCycleThePulseFadesBack) {
    std::vector<float> seen = PauseAt(0.3f);
    EXPECT_LT(seen[0], 0.3f);
    EXPECT_GT(seen[0], 0);
    // Less or equal, not strictly less, because the progress stays at 0 once the fade is over.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 0);
}

}  // namespace

namespace {

// What a transcript line's time may look like, and what it reads as.
TEST(TranscriptText, TimesAreMinutesAndSecondsOrSecondsAlone) {
    // A time is minutes, a colon and two digits of seconds below 60, or seconds alone, each with
    // an optional fraction. 12:00.0 reads as 12 * 60 = 720. A sentence must follow the time, and
    // signs, exponents and missing minutes are refused.
    struct Case {
        const char* text;
        bool reads;
        float start;
    } cases[] = {{"0:04.25 Four.", true, 4.25f},   {"1:02 Sixty-two.", true, 62.0f},  {"75.5 Seconds alone.", true, 75.5f},
                 {"12:00.0 Twelve minutes.", true, 720.0f}, {"1:2 Short seconds.", false, 0},  {"1:60 Too many.", false, 0},
                 {"-3 Before.", false, 0},          {"0:04 ", false, 0},                  {"four Not a time.", false, 0},
                 {"0:04.25", false, 0},             {":04 No minutes.", false, 0},        {"1e2 Exponent.", false, 0}};
    for (const Case& c : cases) {
        std::string error;
        auto t = Kest::KTranscript::Parse(c.text, &error);
        EXPECT_EQ(t.has_value(), c.reads) << c.text << ": " << error;
        // Both conditions are needed: a text that parsed against expectation is already reported
        // above and has no start worth comparing.
        if (t && c.reads) {
            EXPECT_FLOAT_EQ(t->lines.at(0).start, c.start) << c.text;
        }
        if (!c.reads) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the line number.
            EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << c.text << ": " << error;
        }
    }
}

TEST(TranscriptText, CommentsAndBlankLinesAreSkippedAndTheSentenceAtATimeIsFound) {
    // Starts with a UTF-8 byte order mark and mixes both kinds of line ending; none of this may
    // end up in a sentence. Passing null for the error is allowed.
    auto t = Kest::KTranscript::Parse("\xEF\xBB\xBF# words of a narration\r\n\r\n0:00.40 One.\r\n0:03.00 Two.\n0:03.00 Also two.\n", nullptr);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->lines.size(), 3u);
    EXPECT_EQ(t->lines[0].text, "One.");
    // Before the first sentence there is none to show, and the answer is -1 rather than an index.
    EXPECT_EQ(t->LineAt(0.1f), -1);
    EXPECT_EQ(t->LineAt(0.4f), 0);
    EXPECT_EQ(t->LineAt(2.99f), 0);
    EXPECT_EQ(t->LineAt(3.0f), 2);  // two sentences at one time: the later one
    EXPECT_EQ(t->CheckTimes(3.5f), "");
    // A start equal to the sound's length is reported as well. The message counts from one, so
    // sentence 2 is lines[1], the first of the two at three seconds.
    EXPECT_EQ(t->CheckTimes(3.0f), "sentence 2 starts at 00:03, after the sound's end (00:03)");
    std::string error;
    EXPECT_FALSE(Kest::KTranscript::Parse("# nothing but a comment\n", &error));
    EXPECT_EQ(error, "no sentences");
}

}  // namespace
