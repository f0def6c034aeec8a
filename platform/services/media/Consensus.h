#pragma once

#include <cstdint>
#include <span>

namespace platform::vision {

struct PointPair {
    float fromX, fromY, toX, toY;
};

// Whether some homography through four of the pairs carries at least `needed`
// of them (its four included) to within `tolerance` pixels, tried on `rounds`
// random fours (the same fours for the same pairs and seed). A round costs a
// small fraction of a round of the library's robust fit, which on chance matches
// alone runs all its rounds; asked first with a looser tolerance and more
// rounds than the fit, it turns those away and lets through what the fit accepts.
bool AnyHomographyConsensus(std::span<const PointPair> pairs, int needed, float tolerance, int rounds,
                            uint32_t seed = 1);

}  // namespace platform::vision
