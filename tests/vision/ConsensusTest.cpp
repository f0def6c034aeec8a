/*
 * Checks that a homography consensus says yes only when enough point pairs agree on one
 * perspective map. Through supplies pairs that share such a map, random pairs play the chance
 * matches, and both are shuffled together before the call. Fixed generator seeds keep the pairs
 * the same from run to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/services/media/Consensus.h"

namespace {

using platform::vision::AnyHomographyConsensus;
using platform::vision::PointPair;

// A target seen at a slant: a proper perspective map of target pixels to frame pixels.
PointPair Through(float x, float y) {
    // Over targets of 0 to 480 pixels the divisor w stays positive, from 0.856 at (0, 480) to
    // 1.192 at (480, 0), so no point flips through infinity. The origin lands on (120, 60).
    const double h[9] = {0.9, 0.15, 120, -0.1, 0.8, 60, 0.0004, -0.0003, 1};
    double w = h[6] * x + h[7] * y + h[8];
    return {x, y, float((h[0] * x + h[1] * y + h[2]) / w), float((h[3] * x + h[4] * y + h[5]) / w)};
}

struct Case {
    const char* what;
    int inliers;     // pairs the map carries
    int outliers;    // chance pairs
    float noise;     // pixels, on the inliers' frame side
    bool collinear;  // inliers' target points on one line
    int needed;
    bool expected;
};

TEST(Consensus, FindsAgreementOnlyWhereAFitCould) {
    const Case cases[] = {
        {"a target among chance matches", 20, 30, 0, false, 14, true},
        {"a target with a shaky hand", 20, 30, 2.5f, false, 14, true},
        {"chance matches only", 0, 60, 0, false, 14, false},
        {"one inlier short", 13, 40, 0, false, 14, false},
        {"just enough", 14, 20, 0, false, 14, true},
        {"points on one line give no map", 30, 0, 0, true, 14, false},
        {"fewer pairs than needed", 10, 0, 0, false, 14, false},
        {"nothing", 0, 0, 0, false, 14, false},
    };
    for (const Case& c : cases) {
        // Seeded afresh for each case, so adding or reordering cases leaves the pairs of the
        // others unchanged.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> at(0, 480), frame(0, 640);
        // A normal distribution needs a deviation above zero, hence the 1 for noiseless cases,
        // which never draw from it. A noise of 2.5 gives a deviation of 1.25 on each axis.
        std::normal_distribution<float> shake(0, c.noise > 0 ? c.noise / 2 : 1);
        std::vector<PointPair> pairs;
        for (int i = 0; i < c.inliers; ++i) {
            float x = at(rng), y = c.collinear ? 0.5f * x + 10 : at(rng);
            PointPair p = Through(x, y);
            if (c.noise > 0) p.toX += shake(rng), p.toY += shake(rng);
            pairs.push_back(p);
        }
        for (int i = 0; i < c.outliers; ++i) pairs.push_back({at(rng), at(rng), frame(rng), frame(rng)});
        // Without the shuffle the inliers would all sit at the front, where a search that favours
        // early pairs could find them too easily.
        std::shuffle(pairs.begin(), pairs.end(), rng);
        EXPECT_EQ(AnyHomographyConsensus(pairs, c.needed, 8, 2000), c.expected) << c.what;
    }
}

TEST(Consensus, TheSamePairsGiveTheSameAnswer) {
    // Borderline: few inliers among many chance pairs, so only some fours find them.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(0, 480);
    std::vector<PointPair> pairs;
    for (int i = 0; i < 14; ++i) pairs.push_back(Through(at(rng), at(rng)));
    for (int i = 0; i < 70; ++i) pairs.push_back({at(rng), at(rng), at(rng), at(rng)});
    std::shuffle(pairs.begin(), pairs.end(), rng);
    bool first = AnyHomographyConsensus(pairs, 14, 8, 300, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AnyHomographyConsensus(pairs, 14, 8, 300, 5), first);
}

}  // namespace
