/*
 * Compares the descriptor index with a plain search over the same rows, for the nearest and second
 * nearest row of each query. BruteForce gives the expected answer and Read turns the index's own
 * row numbers into the same Nearest form, so the two can be compared field by field. Both kernels
 * must agree with it down to which of two equal rows wins, so the order in which targets are added
 * matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/services/media/DescriptorIndex.h"

namespace {

using platform::vision::DescriptorIndex;
using platform::vision::TwoBest;

constexpr int kBytes = DescriptorIndex::kBytes;

struct Nearest {
    // BruteForce and Read both start from these values, so a match that does not exist compares
    // equal on both sides, whatever distance the index leaves beside a -1.
    int bestTarget = -1, bestRow = -1, bestDistance = 1 << 20;
    int secondTarget = -1, secondRow = -1, secondDistance = 1 << 20;
};

int Distance(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    // The xor of two bytes is promoted to int, and std::popcount takes unsigned types only, hence
    // the cast.
    for (int i = 0; i < kBytes; ++i) d += std::popcount(unsigned(a[i] ^ b[i]));
    return d;
}

// Every row of every target not skipped, in order, strictly closer replacing.
Nearest BruteForce(const uint8_t* q, const std::vector<std::vector<uint8_t>>& targets, const std::vector<uint8_t>& skip) {
    Nearest n;
    for (size_t t = 0; t < targets.size(); ++t) {
        // A skip list may be shorter than the target list; targets past its end are searched.
        if (t < skip.size() && skip[t]) continue;
        for (size_t r = 0; r * kBytes < targets[t].size(); ++r) {
            int d = Distance(q, &targets[t][r * kBytes]);
            // Equal distances never displace an earlier row. With distances 5, 3, 3 the second row
            // becomes best and pushes 5 down to runner-up, then the third, no closer than the
            // best, replaces only the runner-up.
            if (d >= n.secondDistance) continue;
            if (d < n.bestDistance) {
                n.secondTarget = n.bestTarget, n.secondRow = n.bestRow, n.secondDistance = n.bestDistance;
                n.bestTarget = int(t), n.bestRow = int(r), n.bestDistance = d;
            } else {
                n.secondTarget = int(t), n.secondRow = int(r), n.secondDistance = d;
            }
        }
    }
    return n;
}

// The index numbers its rows across all targets; owner and row take such a number back to a target
// and a row within it. They are asked only for numbers of 0 or more.
Nearest Read(const DescriptorIndex& index, const TwoBest& b) {
    Nearest n;
    if (b.best >= 0) n.bestTarget = index.owner(b.best), n.bestRow = index.row(b.best), n.bestDistance = b.bestDistance;
    if (b.second >= 0)
        n.secondTarget = index.owner(b.second), n.secondRow = index.row(b.second), n.secondDistance = b.secondDistance;
    return n;
}

std::vector<uint8_t> Random(std::mt19937& rng, int rows) {
    std::vector<uint8_t> out(size_t(rows) * kBytes);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

// Rows counts that are no multiple of a block, an empty target (a code target
// has no features), queries that copy a row exactly or twice (ties) or lie near one.
TEST(DescriptorIndex, EveryKernelFindsWhatAFullComparisonFinds) {
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> targets = {Random(rng, 13), Random(rng, 0), Random(rng, 8), Random(rng, 1),
                                                 Random(rng, 57), Random(rng, 30)};
    // Target 5 repeats a row of target 4: a tie between two targets.
    std::memcpy(&targets[5][3 * kBytes], &targets[4][10 * kBytes], kBytes);
    DescriptorIndex index;
    // Targets are numbered in the order they are added, and the empty one takes a number too, so
    // the index's owners line up with positions in this vector.
    for (auto& t : targets) index.Add(t.data(), int(t.size() / kBytes));
    ASSERT_EQ(index.targets(), 6);

    std::vector<uint8_t> queries = Random(rng, 40);
    std::memcpy(&queries[0], &targets[4][10 * kBytes], kBytes);  // the tied row
    std::memcpy(&queries[kBytes], &targets[3][0], kBytes);       // the lone row of a target
    std::memcpy(&queries[2 * kBytes], &targets[0][12 * kBytes], kBytes);  // the last row of a part block
    for (int q = 3; q < 20; ++q) {                               // near a row: a few bits flipped
        // Odd queries copy from target 4 and even ones from target 5. Since q stays below 20, the
        // row is q itself, inside both targets.
        auto& t = targets[size_t(q) % 2 ? 4 : 5];
        std::memcpy(&queries[size_t(q) * kBytes], &t[size_t(q % 20) * kBytes], kBytes);
        // Exactly one bit changes, so the query lies at distance 1 from its source row. Query 10
        // copies row 10 of target 5 and flips bit 2.
        queries[size_t(q) * kBytes + size_t(q % kBytes)] ^= uint8_t(1u << (q % 8));
    }
    int rows = int(queries.size() / kBytes);

    // In turn: nothing skipped; target 4 skipped, so the tied query must fall to row 3 of target
    // 5; everything skipped, so no match at all; and a list of three entries that leaves targets 3
    // to 5 searched.
    for (const std::vector<uint8_t>& skip : {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 0, 0, 0, 1, 0},
                                             std::vector<uint8_t>{1, 1, 1, 1, 1, 1}, std::vector<uint8_t>{0, 1, 1}}) {
        for (auto kernel : {DescriptorIndex::Kernel::Fastest, DescriptorIndex::Kernel::Portable}) {
            std::vector<TwoBest> out;
            index.NearestTwo(queries.data(), rows, skip, out, kernel);
            ASSERT_EQ(out.size(), size_t(rows));
            for (int q = 0; q < rows; ++q) {
                Nearest want = BruteForce(&queries[size_t(q) * kBytes], targets, skip);
                Nearest got = Read(index, out[size_t(q)]);
                SCOPED_TRACE(testing::Message() << "query " << q << ", kernel " << int(kernel) << ", skipping "
                                                << skip.size() << " entries");
                EXPECT_EQ(got.bestTarget, want.bestTarget);
                EXPECT_EQ(got.bestRow, want.bestRow);
                EXPECT_EQ(got.bestDistance, want.bestDistance);
                EXPECT_EQ(got.secondTarget, want.secondTarget);
                EXPECT_EQ(got.secondRow, want.secondRow);
                EXPECT_EQ(got.secondDistance, want.secondDistance);
            }
        }
    }
    // The tie goes to the earlier target, at distance 0 both.
    std::vector<TwoBest> out;
    index.NearestTwo(queries.data(), 1, {}, out);
    EXPECT_EQ(index.owner(out[0].best), 4);
    EXPECT_EQ(index.owner(out[0].second), 5);
    EXPECT_EQ(out[0].secondDistance, 0);
}

TEST(DescriptorIndex, AnEmptyIndexOrQueryFindsNothing) {
    DescriptorIndex index;
    std::vector<uint8_t> q(kBytes, 0xAB);
    std::vector<TwoBest> out;
    index.NearestTwo(q.data(), 1, {}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].best, -1);
    // A target without rows still uses up number 0, which is why the row added next belongs to
    // target 1.
    index.Add(nullptr, 0);
    index.NearestTwo(q.data(), 1, {}, out);
    EXPECT_EQ(out[0].best, -1);
    index.Add(q.data(), 1);
    // The result list still holds one entry from the call before; a query of no rows must clear
    // it.
    index.NearestTwo(q.data(), 0, {}, out);
    EXPECT_TRUE(out.empty());
    index.NearestTwo(q.data(), 1, {}, out);
    EXPECT_EQ(index.owner(out[0].best), 1);
    EXPECT_EQ(out[0].bestDistance, 0);
    EXPECT_EQ(out[0].second, -1);  // one row only: no runner-up
}

}  // namespace
