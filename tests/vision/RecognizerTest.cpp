/*
 * Runs the target loader and the recognizer on rendered camera frames whose true target outlines
 * are known. Models loads the targets once for all tests, At and With compose a shot, Render turns
 * it into a frame with its outlines, and Process returns one state per target. A state is matched
 * to its target by position, so the order of kTargets carries through the tests. Process also
 * remembers earlier frames, so tests feed frames in a deliberate order and start with a new
 * Recognizer when the past must not count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TargetFrames.h"
#include "TestSupport.h"
#include "platform/services/media/Recognizer.h"

namespace {

using platform::Recognizer;
using platform::TargetPtr;
using targetframes::Placement;
using targetframes::Shot;

std::string Target(const std::string& name) { return std::string(QM_SOURCE_DIR) + "/content/Targets/" + name + ".png"; }
std::string Wall(const std::string& name) { return std::string(QM_SOURCE_DIR) + "/content/TapestryImages/" + name + ".png"; }

// Several tests look up a position in this list and use it as an index into the recognizer's
// states, so the models must load in this order with none missing.
const std::vector<std::string> kTargets = {"Sticker_0",  "Sticker_4",  "Sticker_7",  "Sticker_10", "Sticker_12",
                                           "Sticker_15", "Sticker_18", "Sticker_22", "QR_AV9_00",  "QR_AV9_06",
                                           "QR_AV9_08",  "QR_AV9_11",  "QR_AV9_17",  "QR_AV9_23"};

// Loaded on the first call and shared from then on. A target that fails to load is reported and
// left out, which would move every later one down by a place; the count is checked in
// TellsCodesFromPictures.
const std::vector<TargetPtr>& Models() {
    static std::vector<TargetPtr> models = [] {
        std::vector<TargetPtr> m;
        for (auto& n : kTargets) {
            std::string error;
            auto t = platform::TargetModel::Load(Target(n), n, &error);
            EXPECT_TRUE(t) << n << ": " << error;
            if (t) m.push_back(t);
        }
        return m;
    }();
    return models;
}

// Collects names rather than positions, so that a comparison with the expected set also fails on a
// target that should not be there.
std::set<std::string> Tracked(const Recognizer& r, const std::vector<Recognizer::State>& states) {
    std::set<std::string> out;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].tracked) out.insert(r.targets()[i]->name());
    return out;
}

// The size is a fraction of the frame's height, which is how FindsTheRightTargetsInEachShot works
// out a target's side in pixels.
Placement At(const std::string& target, float size, float x = 0.5f, float y = 0.5f) {
    Placement p;
    p.picture = Target(target);
    p.size = size;
    p.centreX = x;
    p.centreY = y;
    return p;
}

TEST(TargetModel, TellsCodesFromPictures) {
    ASSERT_EQ(Models().size(), kTargets.size());
    for (auto& m : Models()) {
        bool code = m->name().rfind("QR_", 0) == 0;
        EXPECT_EQ(m->kind(), code ? platform::TargetKind::Code : platform::TargetKind::Picture) << m->name();
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the text begins with this prefix.
        if (code) EXPECT_EQ(m->codeText().rfind("quillmoor:av9:", 0), 0u) << m->name();
        else EXPECT_GT(m->featureCount(), 300) << m->name();
    }
}

// The scene may say what a target is: a sticker is then not searched for a
// code, and a picture set as a code must hold one.
TEST(TargetModel, TakesTheKindTheCallerKnows) {
    struct Known {
        const char* target;
        platform::TargetKind kind;
        bool loads;
    };
    for (const Known& c : {Known{"Sticker_4", platform::TargetKind::Picture, true},
                           Known{"QR_AV9_06", platform::TargetKind::Code, true},
                           // Taken at its word: the code's squares as a picture's features.
                           Known{"QR_AV9_06", platform::TargetKind::Picture, true},
                           Known{"Sticker_4", platform::TargetKind::Code, false}}) {
        SCOPED_TRACE(std::string(c.target) + " as " + (c.kind == platform::TargetKind::Code ? "a code" : "a picture"));
        std::string error;
        auto m = platform::TargetModel::Load(Target(c.target), c.target, &error, c.kind);
        ASSERT_EQ(bool(m), c.loads) << error;
        if (m) {
            EXPECT_EQ(m->kind(), c.kind);
            // The text is empty even for a code loaded as a picture, because the caller's kind
            // decides and not what the image holds.
            EXPECT_EQ(m->codeText().empty(), c.kind == platform::TargetKind::Picture);
        } else {
            EXPECT_EQ(error, "no readable code in the picture");
        }
    }
}

TEST(TargetModel, RefusesWhatCannotBeRecognised) {
    std::string error;
    EXPECT_FALSE(platform::TargetModel::Load(Target("NoSuchTarget"), "x", &error));
    EXPECT_EQ(error.rfind("missing or not a picture (", 0), 0u) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << "says why: " << error;
    // A plain grey card has nothing to hold on to.
    testing_support::TempDir dir;
    platform::CameraFrame grey;
    grey.width = grey.height = 200;
    // Three bytes per pixel, 120000 in all and every one the same, so the picture has no edge or
    // corner anywhere.
    grey.rgb.assign(200 * 200 * 3, 128);
    ASSERT_TRUE(targetframes::WriteImage(grey, dir.File("grey.png")));
    EXPECT_FALSE(platform::TargetModel::Load(dir.File("grey.png"), "grey", &error));
    EXPECT_EQ(error.rfind("too little detail", 0), 0u) << error;
}

// An empty expected set is a real demand: nothing may be tracked in that shot.
struct Case {
    const char* what;
    Shot shot;
    std::set<std::string> expected;
};

Shot With(std::vector<Placement> targets, std::string wall = Wall("Panel_03")) {
    Shot s;
    s.background = std::move(wall);
    s.targets = std::move(targets);
    return s;
}

std::vector<Case> Cases() {
    std::vector<Case> c;
    c.push_back({"a sticker face on", With({At("Sticker_4", 0.6f)}), {"Sticker_4"}});
    c.push_back({"a sticker a fifth of the frame", With({At("Sticker_7", 0.2f, 0.3f, 0.4f)}), {"Sticker_7"}});
    c.push_back({"a sticker filling the frame", With({At("Sticker_10", 1.0f)}), {"Sticker_10"}});
    {
        auto p = At("Sticker_12", 0.5f);
        p.roll = 35;
        c.push_back({"a sticker turned", With({p}), {"Sticker_12"}});
    }
    {
        auto p = At("Sticker_15", 0.6f);
        p.tiltX = 35;
        p.tiltY = -25;
        c.push_back({"a sticker seen at a slant", With({p}), {"Sticker_15"}});
    }
    {
        auto s = With({At("Sticker_18", 0.5f)});
        s.blur = 1.8f;
        c.push_back({"a blurred frame", s, {"Sticker_18"}});
    }
    {
        auto s = With({At("Sticker_22", 0.5f)});
        s.noise = 12;
        c.push_back({"a noisy frame", s, {"Sticker_22"}});
    }
    {
        auto s = With({At("Sticker_0", 0.5f)});
        s.light = 0.35f;
        s.noise = 3;
        c.push_back({"a dim room", s, {"Sticker_0"}});
    }
    {
        auto s = With({At("Sticker_4", 0.5f)});
        s.light = 1.6f;
        c.push_back({"a bright room", s, {"Sticker_4"}});
    }
    {
        auto p = At("Sticker_7", 0.6f);
        p.cover = 0.35f;
        c.push_back({"a sticker partly covered", With({p}), {"Sticker_7"}});
    }
    c.push_back({"a printed code", With({At("QR_AV9_06", 0.45f)}), {"QR_AV9_06"}});
    {
        auto p = At("QR_AV9_17", 0.35f, 0.6f, 0.5f);
        p.tiltY = 30;
        p.roll = 15;
        c.push_back({"a small code at a slant", With({p}), {"QR_AV9_17"}});
    }
    c.push_back({"two stickers and a code together",
                 With({At("Sticker_10", 0.42f, 0.22f, 0.3f), At("Sticker_18", 0.42f, 0.75f, 0.3f),
                       At("QR_AV9_23", 0.4f, 0.5f, 0.74f)}),
                 {"Sticker_10", "Sticker_18", "QR_AV9_23"}});
    c.push_back({"a wall of tapestry, no target", With({}), {}});
    c.push_back({"another panel, no target", With({}, Wall("Panel_11")), {}});
    c.push_back({"clutter, no target", With({}, ""), {}});
    return c;
}

TEST(Recognizer, FindsTheRightTargetsInEachShot) {
    for (const Case& c : Cases()) {
        // A new recognizer for each shot, or a target tracked in the last one would linger for a
        // few frames and show up as a false find.
        Recognizer r;
        r.SetTargets(Models());
        auto rendered = targetframes::Render(c.shot);
        std::vector<Recognizer::State> states;
        // A target is tracked from its second sighting, so two passes would do; the third shows
        // that the find holds.
        for (int i = 0; i < 3; ++i) states = r.Process(rendered.frame);
        EXPECT_EQ(Tracked(r, states), c.expected) << c.what;
        // Picture targets are located where they were drawn.
        for (size_t k = 0; k < c.shot.targets.size(); ++k) {
            for (size_t i = 0; i < states.size(); ++i) {
                // Pairs a state with its placement by picture path, which works because At builds
                // the path with the same Target function. Nothing here filters by kind, so codes
                // have their corners checked too.
                if (Target(r.targets()[i]->name()) != c.shot.targets[k].picture || !states[i].tracked) continue;
                float side = c.shot.targets[k].size * c.shot.height;
                for (int corner = 0; corner < 4; ++corner) {
                    auto got = states[i].outline[corner], want = rendered.outlines[k][corner];
                    // The allowance grows with the target and keeps a floor of 8 pixels for small
                    // ones: a side of 200 pixels may be off by up to 38.
                    EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 0.15f * side + 8)
                        << c.what << ": corner " << corner << " of " << r.targets()[i]->name();
                }
            }
        }
    }
}

// Walks one recognizer through a single history, so each expectation depends on the frames before
// it. The first flicker leaves no credit behind: after two empty frames the sticker needs two new
// sightings.
TEST(Recognizer, OneOddFrameChangesNothing) {
    Recognizer r;
    r.SetTargets(Models());
    auto empty = targetframes::Render(With({})).frame;
    auto sticker = targetframes::Render(With({At("Sticker_4", 0.6f)})).frame;
    // A flicker into view: never found.
    for (auto* f : {&empty, &sticker, &empty, &empty}) EXPECT_TRUE(Tracked(r, r.Process(*f)).empty());
    // In view: found on its second frame.
    EXPECT_TRUE(Tracked(r, r.Process(sticker)).empty());
    EXPECT_EQ(Tracked(r, r.Process(sticker)), std::set<std::string>{"Sticker_4"});
    // A flicker out of view: still tracked; gone for three frames: lost.
    EXPECT_EQ(Tracked(r, r.Process(empty)).size(), 1u);
    // This sighting clears the miss before it. The next two misses make three in total but only
    // two in a row, so the target is still tracked, and only the third in a row loses it.
    EXPECT_EQ(Tracked(r, r.Process(sticker)).size(), 1u);
    EXPECT_EQ(Tracked(r, r.Process(empty)).size(), 1u);
    EXPECT_EQ(Tracked(r, r.Process(empty)).size(), 1u);
    EXPECT_TRUE(Tracked(r, r.Process(empty)).empty());
}

TEST(Recognizer, FollowsAMovingTargetAndForgetsOnReset) {
    Recognizer r;
    r.SetTargets(Models());
    Shot s = With({});
    for (int i = 0; i < 12; ++i) {
        // Over the twelve frames the centre moves from 0.35 to 0.625 of the way across while the
        // roll reaches 22 degrees, in steps small enough to follow.
        auto p = At("Sticker_15", 0.5f, 0.35f + 0.025f * i, 0.5f);
        p.roll = 2.0f * i;
        s.targets = {p};
        auto rendered = targetframes::Render(s);
        auto states = r.Process(rendered.frame);
        // The first sighting alone does not make a target tracked, so there is nothing to check
        // yet.
        if (i == 0) continue;
        ASSERT_EQ(Tracked(r, states), std::set<std::string>{"Sticker_15"}) << "frame " << i;
        size_t at = std::find(kTargets.begin(), kTargets.end(), "Sticker_15") - kTargets.begin();
        auto got = states[at].outline[0], want = rendered.outlines[0][0];
        EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 16.0f) << "frame " << i;
        // The target stands in front of the camera, its top up.
        EXPECT_GT(states[at].pose.position.z, 0.5f);
        // The limit leaves room for the roll: at 22 degrees the upward part of the turned up
        // vector is still about 0.93.
        EXPECT_GT((states[at].pose.rotation * platform::Vector3::up()).y, 0.8f);
    }
    r.Reset();
    // The shot still holds the target from the last step, so without the reset it would be tracked
    // here. Afterwards one sighting is again too few.
    EXPECT_TRUE(Tracked(r, r.Process(targetframes::Render(s).frame)).empty());
}

}  // namespace


// A code is read once, then followed: a hand over half of it (too much to read)
// loses it only for a reader that reads every frame, and a code that leaves is lost.
TEST(Recognizer, AReadCodeIsFollowedWhileAHandCoversIt) {
    // The position in kTargets serves as the index into the states, as the recognizer is given the
    // models in that order.
    size_t at = std::find(kTargets.begin(), kTargets.end(), "QR_AV9_06") - kTargets.begin();
    // The same fourteen frames run with and without following, so that the difference at frame 6
    // can only come from that option.
    for (bool follow : {true, false}) {
        Recognizer::Options o;
        o.followBetweenFrames = follow;
        Recognizer r(o);
        r.SetTargets(Models());
        std::vector<bool> tracked;
        for (int i = 0; i < 14; ++i) {
            Shot s = With({});
            // The code is in view for frames 0 to 9, half covered from frame 3 on. From frame 10
            // it is gone, so the third miss in a row comes at frame 12.
            if (i < 10) {
                auto p = At("QR_AV9_06", 0.45f, 0.4f + 0.01f * i, 0.5f);
                p.roll = 1.5f * i;
                p.cover = i >= 3 ? 0.5f : 0;
                s.targets = {p};
            }
            auto rendered = targetframes::Render(s);
            auto states = r.Process(rendered.frame);
            tracked.push_back(states[at].tracked);
            // Starts at frame 1, the second sighting. Without following, the code is expected to
            // drop out under the hand, so its outline is not checked there.
            if (follow && i >= 1 && i < 10) {
                ASSERT_TRUE(states[at].tracked) << "frame " << i;
                // Located on the picture as drawn, the covered part included.
                for (int corner = 0; corner < 4; ++corner) {
                    auto got = states[at].outline[corner], want = rendered.outlines[0][corner];
                    EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 16.0f) << "frame " << i << ", corner " << corner;
                }
            }
        }
        // Both modes must have the code before the hand arrives at frame 3; otherwise the loss
        // expected later would prove nothing.
        EXPECT_TRUE(tracked[2]) << follow;
        // Reading every frame: the third covered frame loses it.
        EXPECT_EQ(bool(tracked[6]), follow);
        // Gone for three frames: lost either way.
        EXPECT_FALSE(tracked[12]) << follow;
        EXPECT_FALSE(tracked[13]) << follow;
    }
}

// A code beside a panel seen from the side: the library's locator gives up at
// such a slant, the code's corner squares do not.
TEST(Recognizer, ACodeSeenSixtyDegreesFromTheSideIsReadAtOnce) {
    struct Slant {
        const char* code;
        float tiltX, tiltY;
    };
    for (const Slant& c : {Slant{"QR_AV9_00", 60, 0}, Slant{"QR_AV9_08", -60, 0}, Slant{"QR_AV9_11", 0, 60},
                           Slant{"QR_AV9_23", 0, -60}}) {
        SCOPED_TRACE(std::string(c.code) + " tilted " + std::to_string(int(c.tiltX)) + ", " + std::to_string(int(c.tiltY)));
        Recognizer r;
        r.SetTargets(Models());
        auto p = At(c.code, 0.6f);
        p.tiltX = c.tiltX;
        p.tiltY = c.tiltY;
        p.roll = 8;
        auto rendered = targetframes::Render(With({p}));
        std::vector<Recognizer::State> states;
        // Two passes are the least that can make a target tracked, so the code has to be
        // recognised in both; a single failed reading fails the test.
        for (int i = 0; i < 2; ++i) states = r.Process(rendered.frame);
        ASSERT_EQ(Tracked(r, states), std::set<std::string>{c.code});
        size_t at = std::find(kTargets.begin(), kTargets.end(), c.code) - kTargets.begin();
        for (int corner = 0; corner < 4; ++corner) {
            auto got = states[at].outline[corner], want = rendered.outlines[0][corner];
            // 3 % of a frame 640 pixels wide, which is 19.2 pixels.
            EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 0.03f * 640) << "corner " << corner;
        }
    }
}

// A smeared frame differs from the target's sharp picture at every edge; the
// picture is softened alike before a followed target is aligned with it, or
// only a few points near its middle hold and its far corners wander off.
TEST(Recognizer, ASmearedTargetKeepsItsOutline) {
    // The seed and wall fix one particular visit, so each row replays the same smeared frames
    // every time.
    struct Smeared {
        const char* sticker;
        uint32_t seed;
        const char* wall;
    };
    for (const Smeared& c : {Smeared{"Sticker_0", 1, "Panel_20"}, Smeared{"Sticker_18", 43, ""},
                             Smeared{"Sticker_22", 50, "Panel_21"}, Smeared{"Sticker_4", 109, "Panel_20"}}) {
        SCOPED_TRACE(c.sticker);
        Recognizer r;
        r.SetTargets(Models());
        // Only a name that is not empty goes through Wall, which would otherwise build a path to a
        // file without a name.
        std::string wall = *c.wall ? Wall(c.wall) : std::string();
        auto visit = targetframes::Visit("motion-blur", {Target(c.sticker)}, false, wall, 10, c.seed);
        size_t at = std::find(kTargets.begin(), kTargets.end(), c.sticker) - kTargets.begin();
        for (size_t k = 0; k < visit.size(); ++k) {
            auto rendered = targetframes::Render(visit[k].shot);
            const auto& states = r.Process(rendered.frame);
            // Frames that are not still are processed but not judged. They must go through Process
            // all the same, since tracking carries over from one frame to the next.
            if (!visit[k].still) continue;
            ASSERT_TRUE(states[at].tracked) << "frame " << k;
            for (int corner = 0; corner < 4; ++corner) {
                auto got = states[at].outline[corner], want = rendered.outlines[0][corner];
                // Within 6 % of the frame's width: a smear of 9 px still blunts the corners.
                EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 0.06f * 640) << "frame " << k << ", corner " << corner;
            }
        }
    }
}

// A code smeared past reading, its squares too soft to match as features: its
// white card, taken back upright, still looks like that one code and no other.
TEST(Recognizer, ACodeSmearedPastReadingIsKnownByItsCard) {
    struct Smeared {
        const char* code;
        uint32_t seed;
        const char* wall;
    };
    for (const Smeared& c : {Smeared{"QR_AV9_11", 78, "Panel_21"}, Smeared{"QR_AV9_06", 64, "Panel_03"}}) {
        SCOPED_TRACE(c.code);
        Recognizer r;
        r.SetTargets(Models());
        // The true marks the target as a code, where the sticker test above passes false.
        auto visit = targetframes::Visit("motion-blur", {Target(c.code)}, true, Wall(c.wall), 10, c.seed);
        size_t at = std::find(kTargets.begin(), kTargets.end(), c.code) - kTargets.begin();
        int first = -1;
        for (size_t k = 0; k < visit.size(); ++k) {
            auto rendered = targetframes::Render(visit[k].shot);
            const auto& states = r.Process(rendered.frame);
            // Compares a count with a yes or no: the tracked set must be empty while this code is
            // not tracked, and hold just this one when it is.
            EXPECT_EQ(Tracked(r, states).size(), size_t(states[at].tracked)) << "another target in frame " << k;
            if (first < 0 && states[at].tracked) first = int(k);
            // Unlike the sticker test, a frame in which the code is not tracked is passed over
            // here; how late it may be found is checked after the loop.
            if (!states[at].tracked || !visit[k].still) continue;
            for (int corner = 0; corner < 4; ++corner) {
                auto got = states[at].outline[corner], want = rendered.outlines[0][corner];
                // Half the allowance of the smeared stickers: 19.2 pixels against 38.4.
                EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), 0.03f * 640) << "frame " << k << ", corner " << corner;
            }
        }
        // A code that is never found leaves first at -1, which would pass the upper limit below,
        // so this check is needed as well.
        EXPECT_GE(first, 0);
        // Frames count from 0, so 4 means found by the fifth frame at the latest.
        EXPECT_LE(first, 4);
    }
}
