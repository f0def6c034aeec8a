/*
 * Builds a zip archive in memory, with each entry's bytes stored as they are. Local headers and
 * data go straight to the output while the matching central directory records gather in a second
 * buffer, which is appended after the last entry and followed by the end record that locates it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline uint32_t Crc32(const std::vector<uint8_t>& d) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : d) {
        c ^= b;
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    bool badCrc = false;
    // A Unix file mode (0120777 for a link, its target as the data); 0 for none.
    uint32_t unixMode = 0;
};

// A zip of stored (uncompressed) entries.
inline std::vector<uint8_t> Zip(const std::vector<Entry>& entries) {
    std::vector<uint8_t> out, central;
    auto put16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(x & 0xff);
        v.push_back((x >> 8) & 0xff);
    };
    auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        put16(v, x & 0xffff);
        put16(v, x >> 16);
    };
    for (const auto& e : entries) {
        // Taken before the local header is written, since the central record must point at that
        // header.
        uint32_t offset = static_cast<uint32_t>(out.size());
        // Flipping one bit gives a checksum that cannot match the data.
        uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
        uint32_t size = static_cast<uint32_t>(e.data.size());
        auto header = [&](std::vector<uint8_t>& v, bool centralHeader) {
            put32(v, centralHeader ? 0x02014b50 : 0x04034b50);
            if (centralHeader) put16(v, e.unixMode ? (3u << 8) | 20 : 20);  // made by: Unix
            put16(v, 20);
            put16(v, 0);
            put16(v, 0);  // stored
            put16(v, 0);
            put16(v, 0x21);
            put32(v, crc);
            put32(v, size);
            put32(v, size);
            put16(v, static_cast<uint32_t>(e.name.size()));
            put16(v, 0);
            if (centralHeader) {
                put16(v, 0);
                put16(v, 0);
                put16(v, 0);
                // The mode sits in the upper 16 bits: 0120777 is 0xA1FF and is written as
                // 0xA1FF0000.
                put32(v, e.unixMode << 16);  // external attributes
                put32(v, offset);
            }
            v.insert(v.end(), e.name.begin(), e.name.end());
        };
        header(out, false);
        out.insert(out.end(), e.data.begin(), e.data.end());
        header(central, true);
    }
    uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

}  // namespace testing_support
