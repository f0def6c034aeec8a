#pragma once

#include <cstdint>
#include <span>

namespace platform::vision {

struct PointPair {
    float fromX, fromY, toX, toY;
};

// Whether some homography through four of the pairs carries at least `needed`
// of them (its four included) to within `tolerance` pixels, tried on `rounds`
// random fours (the same ones for the same pairs and seed). A round costs a small
// fraction of the library's robust fit, which on chance matches alone runs all
// its rounds: asked first, this turns those away. Given a tolerance above the
// fit's own and more rounds, it misses no set the fit would accept but by
// the same bad luck.
bool AnyHomographyConsensus(std::span<const PointPair> pairs, int needed, float tolerance, int rounds,
                            uint32_t seed = 1);

}  // namespace platform::vision
