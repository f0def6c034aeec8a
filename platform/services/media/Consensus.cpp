/*
 * Draws four different pairs at random, builds the projective map that carries their from points
 * onto their to points, and counts the pairs it lands within tolerance; the first map with enough
 * of them answers true. The map goes by way of the unit square: SquareTo gives square to from and
 * square to to, and the first is inverted and chained with the second. Fours with three points
 * nearly in a line are dropped before that.
 */
#include "platform/services/media/Consensus.h"

#include <cmath>

namespace platform::vision {

namespace {

// The projective map of the unit square's corners (0,0) (1,0) (1,1) (0,1) onto
// four points, row-major 3 x 3; false when three of them are in a line.
bool SquareTo(const float (&x)[4], const float (&y)[4], double (&m)[9]) {
    double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dx3 = x[0] - x[1] + x[2] - x[3];
    double dy1 = y[1] - y[2], dy2 = y[3] - y[2], dy3 = y[0] - y[1] + y[2] - y[3];
    double den = dx1 * dy2 - dx2 * dy1;
    // den is the cross product of the two edges that meet at corner 2, so it vanishes when corners
    // 1, 2 and 3 are in a line. For a parallelogram dx3 and dy3 are 0, so g and h are too and the
    // map is affine.
    if (std::abs(den) < 1e-6) return false;
    double g = (dx3 * dy2 - dx2 * dy3) / den, h = (dx1 * dy3 - dx3 * dy1) / den;
    m[0] = x[1] - x[0] + g * x[1];
    m[1] = x[3] - x[0] + h * x[3];
    m[2] = x[0];
    m[3] = y[1] - y[0] + g * y[1];
    m[4] = y[3] - y[0] + h * y[3];
    m[5] = y[0];
    m[6] = g;
    m[7] = h;
    m[8] = 1;
    return true;
}

// Twice the signed area of the triangle a b c.
inline float Turn(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool InGeneralPosition(const float (&x)[4], const float (&y)[4]) {
    constexpr float kMinArea = 1.0f;  // pixels: three points closer to a line give no sound map
    for (int skip = 0; skip < 4; ++skip) {
        int i[3], k = 0;
        for (int j = 0; j < 4; ++j)
            if (j != skip) i[k++] = j;
        if (std::abs(Turn(x[i[0]], y[i[0]], x[i[1]], y[i[1]], x[i[2]], y[i[2]])) < kMinArea) return false;
    }
    return true;
}

}  // namespace

bool AnyHomographyConsensus(std::span<const PointPair> pairs, int needed, float tolerance, int rounds, uint32_t seed) {
    int n = int(pairs.size());
    // Four pairs fix a map exactly, so fewer would prove nothing. It also keeps n at 4 or more,
    // without which the draw of four different indices could not end.
    if (needed < 4) needed = 4;
    if (n < needed) return false;
    // A xorshift state of 0 stays 0, so seed 0 runs as seed 1.
    uint32_t state = seed ? seed : 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    float tol2 = tolerance * tolerance;
    for (int round = 0; round < rounds; ++round) {
        int pick[4];
        for (int k = 0; k < 4; ++k) {
            bool again;
            do {
                pick[k] = int(next() % uint32_t(n));
                again = false;
                for (int j = 0; j < k; ++j) again |= pick[j] == pick[k];
            } while (again);
        }
        float fx[4], fy[4], tx[4], ty[4];
        for (int k = 0; k < 4; ++k) {
            const PointPair& p = pairs[size_t(pick[k])];
            fx[k] = p.fromX, fy[k] = p.fromY, tx[k] = p.toX, ty[k] = p.toY;
        }
        // A dropped four still uses up its round.
        if (!InGeneralPosition(fx, fy) || !InGeneralPosition(tx, ty)) continue;
        double a[9], b[9];
        if (!SquareTo(fx, fy, a) || !SquareTo(tx, ty, b)) continue;
        // from -> square is the inverse of a; its adjugate serves, the scale cancels.
        double inv[9] = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
                         a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
                         a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
        double h[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                h[r * 3 + c] = b[r * 3] * inv[c] + b[r * 3 + 1] * inv[3 + c] + b[r * 3 + 2] * inv[6 + c];
        int agree = 0;
        // Stops when the pairs left cannot reach needed: with n 20 and needed 15, six misses at
        // the start leave 14.
        for (int i = 0; i < n && agree + (n - i) >= needed; ++i) {
            const PointPair& p = pairs[size_t(i)];
            double w = h[6] * p.fromX + h[7] * p.fromY + h[8];
            // A w near 0 sends the point towards infinity: a miss.
            if (std::abs(w) < 1e-12) continue;
            double dx = (h[0] * p.fromX + h[1] * p.fromY + h[2]) / w - p.toX;
            double dy = (h[3] * p.fromX + h[4] * p.fromY + h[5]) / w - p.toY;
            if (dx * dx + dy * dy <= tol2 && ++agree >= needed) return true;
        }
    }
    return false;
}

}  // namespace platform::vision
