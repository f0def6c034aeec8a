/*
 * Finds the two stored descriptors with the fewest differing bits for each query, by XOR and bit
 * count over blocks of eight rows. Add lays a target's rows out in blocks and notes their range;
 * NearestTwo gathers the ranges of the targets not skipped, picks a kernel for the processor and
 * lets it scan them. The kernels differ in how many distances they take at once, but they pass
 * candidates to Offer in rising slot order, which is what makes their answers equal, ties
 * included.
 */
#include "platform/services/media/DescriptorIndex.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QM_X86_KERNELS 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define QM_NEON_KERNEL 1
#endif

namespace platform::vision {

// Slots and target numbers start from 0 again, so a TwoBest from before no longer points at its
// rows.
void DescriptorIndex::Clear() {
    words_.clear();
    valid_.clear();
    owner_.clear();
    row_.clear();
    blocksOf_.clear();
    rowCount_ = 0;
}

// Rows are rounded up to whole blocks: 10 rows take 2 blocks, the second with rows 8 and 9 in
// lanes 0 and 1 and a valid byte of 3. A target with no rows gets an empty range but still takes a
// number, so numbering follows the calls.
void DescriptorIndex::Add(const uint8_t* bytes, int rows) {
    int target = targets();
    int first = int(valid_.size());
    int blocks = (rows + kLanes - 1) / kLanes;
    words_.resize(words_.size() + size_t(blocks) * 4 * kLanes, 0);
    for (int b = 0; b < blocks; ++b) {
        uint8_t valid = 0;
        // Taken after the resize, which may move the storage. Word k of a lane lies at k * 8 +
        // lane within the block's 32 words.
        uint64_t* w = &words_[size_t(first + b) * 4 * kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            int r = b * kLanes + lane;
            owner_.push_back(target);
            // Unused lanes get an owner and a row too, so that block * 8 + lane indexes both
            // vectors directly; -1 marks them as holding no row.
            row_.push_back(r < rows ? r : -1);
            if (r >= rows) continue;
            valid |= uint8_t(1u << lane);
            for (int k = 0; k < 4; ++k) std::memcpy(&w[k * kLanes + lane], bytes + size_t(r) * kBytes + size_t(k) * 8, 8);
        }
        valid_.push_back(valid);
    }
    blocksOf_.emplace_back(first, first + blocks);
    rowCount_ += rows;
}

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Both comparisons are strict, so an equal distance never displaces an earlier slot. Distances 40,
// 30, 40, 30 in slots 0 to 3 end with slot 1 best and slot 3 second: the second 40 only ties the
// runner-up and is dropped, the last 30 beats it but not the best.
inline void Offer(TwoBest& b, int slot, int d) {
    if (d >= b.secondDistance) return;
    if (d < b.bestDistance) {
        b.second = b.best;
        b.secondDistance = b.bestDistance;
        b.best = slot;
        b.bestDistance = d;
    } else {
        b.second = slot;
        b.secondDistance = d;
    }
}

// Copied rather than read through a cast, since q need not be aligned for 64 bits. Add copies rows
// the same way, so the machine's byte order does not affect the count of differing bits.
inline uint64_t Word(const uint8_t* q, int k) {
    uint64_t w;
    std::memcpy(&w, q + k * 8, 8);
    return w;
}

// The parameter is not read; its values 0 and 1 give Portable and Popcnt an instantiation each, so
// that neither has to share code built for the other's instruction set.
template <int kUnused>
inline void ScalarLoop(const uint8_t* query, int queryRows, const uint64_t* words, const uint8_t* valid,
                       const Ranges& ranges, TwoBest* out) {
    constexpr int L = DescriptorIndex::kLanes;
    for (int q = 0; q < queryRows; ++q) {
        const uint8_t* a = query + size_t(q) * DescriptorIndex::kBytes;
        uint64_t a0 = Word(a, 0), a1 = Word(a, 1), a2 = Word(a, 2), a3 = Word(a, 3);
        // Starts at 1 << 20 on both distances, far above the largest possible 256 (32 bytes of 8
        // bits), so the first two live rows are always taken.
        TwoBest b;
        for (auto [first, end] : ranges)
            for (int blk = first; blk < end; ++blk) {
                const uint64_t* w = words + size_t(blk) * 4 * L;
                for (int lane = 0; lane < L; ++lane) {
                    if (!(valid[blk] >> lane & 1)) continue;
                    int d = __builtin_popcountll(w[lane] ^ a0) + __builtin_popcountll(w[L + lane] ^ a1) +
                            __builtin_popcountll(w[2 * L + lane] ^ a2) + __builtin_popcountll(w[3 * L + lane] ^ a3);
                    Offer(b, blk * L + lane, d);
                }
            }
        out[q] = b;
    }
}

void Portable(const uint8_t* query, int queryRows, const uint64_t* words, const uint8_t* valid, const Ranges& ranges,
              TwoBest* out) {
    ScalarLoop<0>(query, queryRows, words, valid, ranges, out);
}

// The vector kernels take queries four at a time (the descriptors then come from
// the cache four times less often), the rest one by one.
using Group = void (*)(const uint8_t* query, const uint64_t* words, const uint8_t* valid, const Ranges& ranges,
                       TwoBest* out);
// Ten queries make two calls of four, at 0 and 4, then single calls for 8 and 9. Each call fills
// its own part of out, so out must hold queryRows entries.
inline void InGroupsOfFour(Group four, Group one, const uint8_t* query, int queryRows, const uint64_t* words,
                           const uint8_t* valid, const Ranges& ranges, TwoBest* out) {
    int q = 0;
    for (; q + 4 <= queryRows; q += 4) four(query + size_t(q) * DescriptorIndex::kBytes, words, valid, ranges, out + q);
    for (; q < queryRows; ++q) one(query + size_t(q) * DescriptorIndex::kBytes, words, valid, ranges, out + q);
}

#if QM_X86_KERNELS
// The same loop built for the processor's popcount instruction.
__attribute__((target("popcnt"))) void Popcnt(const uint8_t* query, int queryRows, const uint64_t* words,
                                              const uint8_t* valid, const Ranges& ranges, TwoBest* out) {
    ScalarLoop<1>(query, queryRows, words, valid, ranges, out);
}

// Eight distances at once, for G queries per pass over the targets (the
// descriptors then come from the cache G times less often); only lanes that
// beat a query's runner-up so far go to the scalar update, in lane order, so
// ties fall as in the loops above.
template <int G>
__attribute__((target("avx512f,avx512vpopcntdq"))) inline void Avx512Group(const uint8_t* query,
                                                                             const uint64_t* words,
                                                                             const uint8_t* valid,
                                                                             const Ranges& ranges, TwoBest* out) {
    constexpr int L = DescriptorIndex::kLanes;
    __m512i a[G][4], second[G];
    TwoBest b[G];
    for (int g = 0; g < G; ++g) {
        for (int k = 0; k < 4; ++k) a[g][k] = _mm512_set1_epi64(int64_t(Word(query + g * DescriptorIndex::kBytes, k)));
        second[g] = _mm512_set1_epi64(b[g].secondDistance);
    }
    for (auto [first, end] : ranges)
        for (int blk = first; blk < end; ++blk) {
            const uint64_t* w = words + size_t(blk) * 4 * L;
            // Unaligned loads, because the vector's storage is not promised to start on a 64-byte
            // boundary.
            __m512i w0 = _mm512_loadu_si512(w), w1 = _mm512_loadu_si512(w + L);
            __m512i w2 = _mm512_loadu_si512(w + 2 * L), w3 = _mm512_loadu_si512(w + 3 * L);
            for (int g = 0; g < G; ++g) {
                __m512i d = _mm512_popcnt_epi64(_mm512_xor_si512(w0, a[g][0]));
                d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(w1, a[g][1])));
                d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(w2, a[g][2])));
                d = _mm512_add_epi64(d, _mm512_popcnt_epi64(_mm512_xor_si512(w3, a[g][3])));
                // The valid mask keeps unused lanes out: their zero words would otherwise give a
                // distance like a real row's.
                __mmask8 closer = _mm512_mask_cmplt_epi64_mask(__mmask8(valid[blk]), d, second[g]);
                if (!closer) continue;
                alignas(64) int64_t ds[L];
                _mm512_store_si512(ds, d);
                // Goes through the set bits from the lowest lane up. The mask was made with the
                // runner-up from before this block, so Offer checks again: with a runner-up of 50,
                // lanes at 40, 30 and 45 all pass the mask, but 45 is refused once the first two
                // are in.
                for (unsigned m = closer; m; m &= m - 1) {
                    int lane = __builtin_ctz(m);
                    Offer(b[g], blk * L + lane, int(ds[lane]));
                }
                // Lowers the bar for the following blocks, so that fewer of them reach the scalar
                // update.
                second[g] = _mm512_set1_epi64(b[g].secondDistance);
            }
        }
    for (int g = 0; g < G; ++g) out[g] = b[g];
}

__attribute__((target("avx512f,avx512vpopcntdq"))) void Avx512(const uint8_t* query, int queryRows,
                                                                const uint64_t* words, const uint8_t* valid,
                                                                const Ranges& ranges, TwoBest* out) {
    InGroupsOfFour(Avx512Group<4>, Avx512Group<1>, query, queryRows, words, valid, ranges, out);
}
#endif

#if QM_NEON_KERNEL
// Arm's form of the eight-at-once loop (every 64-bit Arm core has NEON): byte
// counts of the XORed words (vcntq_u8) summed per lane into eight 16-bit
// distances, then the same lane-ordered update of the lanes that beat a
// query's runner-up.
template <int G>
inline void NeonGroup(const uint8_t* query, const uint64_t* words, const uint8_t* valid, const Ranges& ranges,
                      TwoBest* out) {
    constexpr int L = DescriptorIndex::kLanes;
    static const uint16_t kBits[L] = {1, 2, 4, 8, 16, 32, 64, 128};
    const uint16x8_t bits = vld1q_u16(kBits);
    uint8x16_t a[G][4];
    uint16x8_t second[G];
    TwoBest b[G];
    for (int g = 0; g < G; ++g) {
        for (int k = 0; k < 4; ++k)
            a[g][k] = vreinterpretq_u8_u64(vdupq_n_u64(Word(query + g * DescriptorIndex::kBytes, k)));
        // The starting 1 << 20 does not fit 16 bits; 0xFFFF serves as well, being above any
        // distance.
        second[g] = vdupq_n_u16(uint16_t(0xFFFF));
    }
    for (auto [first, end] : ranges)
        for (int blk = first; blk < end; ++blk) {
            const uint8_t* w = reinterpret_cast<const uint8_t*>(words + size_t(blk) * 4 * L);
            // Lanes whose slot holds a row, as all-ones 16-bit masks.
            uint16x8_t live = vtstq_u16(vdupq_n_u16(valid[blk]), bits);
            for (int g = 0; g < G; ++g) {
                uint16x8_t pairs[4];
                for (int p = 0; p < 4; ++p) {  // lanes 2p and 2p+1
                    // Each byte counts at most 8 bits, so the sum over four words is at most 32
                    // and cannot overflow a byte.
                    uint8x16_t c = vcntq_u8(veorq_u8(vld1q_u8(w + p * 16), a[g][0]));
                    for (int k = 1; k < 4; ++k)
                        c = vaddq_u8(c, vcntq_u8(veorq_u8(vld1q_u8(w + k * L * 8 + p * 16), a[g][k])));
                    pairs[p] = vpaddlq_u8(c);
                }
                // Each entry of pairs holds four partial sums for each of its two lanes; two
                // rounds of pairwise adding leave one distance per lane, in lane order.
                uint16x8_t d = vpaddq_u16(vpaddq_u16(pairs[0], pairs[1]), vpaddq_u16(pairs[2], pairs[3]));
                // Keeping one distinct bit per lane makes the sum across the vector a lane mask:
                // lanes 0 and 3 give 1 + 8 = 9.
                uint16x8_t closer = vandq_u16(vandq_u16(vcltq_u16(d, second[g]), live), bits);
                unsigned mask = vaddvq_u16(closer);
                if (!mask) continue;
                uint16_t ds[L];
                vst1q_u16(ds, d);
                for (unsigned m = mask; m; m &= m - 1) {
                    int lane = __builtin_ctz(m);
                    Offer(b[g], blk * L + lane, int(ds[lane]));
                }
                // Clamped because after a single offer the runner-up is still 1 << 20, which would
                // be cut to 0 in 16 bits and shut out later rows.
                second[g] = vdupq_n_u16(uint16_t(b[g].secondDistance < 0xFFFF ? b[g].secondDistance : 0xFFFF));
            }
        }
    for (int g = 0; g < G; ++g) out[g] = b[g];
}

void Neon(const uint8_t* query, int queryRows, const uint64_t* words, const uint8_t* valid, const Ranges& ranges,
          TwoBest* out) {
    InGroupsOfFour(NeonGroup<4>, NeonGroup<1>, query, queryRows, words, valid, ranges, out);
}
#endif

}  // namespace

void DescriptorIndex::NearestTwo(const uint8_t* query, int queryRows, const std::vector<uint8_t>& skip,
                                 std::vector<TwoBest>& out, Kernel kernel) const {
    // Resets what the caller's vector held, so a query without a candidate reads -1 in best and
    // second, also on the early returns below.
    out.assign(size_t(queryRows > 0 ? queryRows : 0), TwoBest{});
    if (queryRows <= 0 || empty()) return;
    // Neighbouring targets' blocks merge into one range, so the loops run long.
    thread_local Ranges ranges;
    // The vector is kept per thread to reuse its memory between calls, so it still holds the last
    // call's ranges here.
    ranges.clear();
    for (int t = 0; t < targets(); ++t) {
        if (size_t(t) < skip.size() && skip[size_t(t)]) continue;
        auto [first, end] = blocksOf_[size_t(t)];
        if (first == end) continue;
        // Targets at blocks [0,2), [2,3) and [3,5) become one range [0,5); with the middle one
        // skipped, [0,2) and [3,5) stay apart.
        if (!ranges.empty() && ranges.back().second == first) ranges.back().second = end;
        else ranges.emplace_back(first, end);
    }
    if (ranges.empty()) return;
    if (kernel == Kernel::Portable) return Portable(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
#if QM_X86_KERNELS
    // Asked once per process. Both features are needed, as the kernel is built with instructions
    // of both and would fault on a processor lacking either.
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (avx512) Avx512(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
    else if (popcnt) Popcnt(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
    else Portable(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
#elif QM_NEON_KERNEL
    Neon(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
#else
    // Elsewhere (WebAssembly) the compiler's popcount is the machine's own.
    Portable(query, queryRows, words_.data(), valid_.data(), ranges, out.data());
#endif
}

}  // namespace platform::vision
