#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::vision {

// The two nearest descriptors to a query, as slots of a DescriptorIndex.
struct TwoBest {
    int best = -1, second = -1;
    int bestDistance = 1 << 20, secondDistance = 1 << 20;
};

// Binary descriptors (32 bytes, as ORB makes them) of many targets, laid out for
// the nearest-two search every searched frame runs against all of them: eight
// rows per block, word by word, so eight distances come out of one vector
// operation. Each target's rows start a block of their own, so a target is
// skipped by skipping its blocks.
class DescriptorIndex {
public:
    static constexpr int kBytes = 32;
    static constexpr int kLanes = 8;

    void Clear();
    // Appends `rows` descriptors of `bytes` (rows * 32) for one more target; its
    // number is the count of targets added before it.
    void Add(const uint8_t* bytes, int rows);

    int targets() const { return int(blocksOf_.size()); }
    bool empty() const { return slots() == 0 || rowCount_ == 0; }
    int slots() const { return int(owner_.size()); }
    // Of a slot: the target it belongs to and its row there.
    int owner(int slot) const { return owner_[size_t(slot)]; }
    int row(int slot) const { return row_[size_t(slot)]; }

    enum class Kernel { Fastest, Portable };
    // For each of `queryRows` descriptors (32 bytes each), the two nearest rows
    // among the targets whose `skip` entry is 0 (a shorter `skip` skips none of
    // the rest). Ties go to the earlier slot, whatever the kernel.
    void NearestTwo(const uint8_t* query, int queryRows, const std::vector<uint8_t>& skip, std::vector<TwoBest>& out,
                    Kernel kernel = Kernel::Fastest) const;

private:
    std::vector<uint64_t> words_;                // per block: 4 words x 8 lanes
    std::vector<uint8_t> valid_;                 // per block: lanes holding a row
    std::vector<int> owner_, row_;               // per slot (block * 8 + lane)
    std::vector<std::pair<int, int>> blocksOf_;  // per target: [first, end) block
    int rowCount_ = 0;
};

}  // namespace platform::vision
