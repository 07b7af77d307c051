#pragma once
// Test support: a tiny, valid Ogg Vorbis stream of silence, written by hand (no encoder
// is at hand). One codebook, one floor-1 with no partitions, one residue and mapping,
// one short-block mode; every audio packet marks every channel's floor unused, which
// decodes to zeros. `packets` audio packets of 256-sample blocks give
// (packets - 1) * 128 frames.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace BundleTestFiles {

namespace ogg {

/// LSB-first bit packing, as Vorbis headers use it.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if (value & (1u << i)) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (used_ % 8)));
            ++used_;
        }
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t used_ = 0;
};

inline std::uint32_t Crc(const std::string& page) {
    std::uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= static_cast<std::uint32_t>(c) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline void Le(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(i < 8 ? static_cast<char>((v >> (8 * i)) & 0xFF) : '\0');
}

/// One page holding whole packets (each under 255 * 255 bytes).
inline std::string Page(const std::vector<std::string>& packets, std::uint8_t flags, std::uint64_t granule,
                        std::uint32_t sequence) {
    std::string lacing, body;
    for (const auto& p : packets) {
        std::size_t n = p.size();
        while (n >= 255) {
            lacing.push_back(static_cast<char>(255));
            n -= 255;
        }
        lacing.push_back(static_cast<char>(n));
        body += p;
    }
    std::string page = "OggS";
    page.push_back(0);
    page.push_back(static_cast<char>(flags));
    Le(page, granule, 8);
    Le(page, 0x4F52564Eu, 4);  // stream serial
    Le(page, sequence, 4);
    Le(page, 0, 4);  // CRC, filled below
    page.push_back(static_cast<char>(lacing.size()));
    page += lacing + body;
    const std::uint32_t crc = Crc(page);
    for (int i = 0; i < 4; ++i) page[22 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return page;
}

}  // namespace ogg

inline std::string SilentVorbis(int channels, int rate, int packets) {
    using ogg::Le;
    std::string id = "\x01vorbis";
    Le(id, 0, 4);
    id.push_back(static_cast<char>(channels));
    Le(id, static_cast<std::uint32_t>(rate), 4);
    Le(id, 0, 12);                          // bit rates
    id.push_back(static_cast<char>(0x88));  // block sizes 256 and 256
    id.push_back(1);                        // framing

    std::string comment = "\x03vorbis";
    Le(comment, 4, 4);
    comment += "test";
    Le(comment, 0, 4);
    comment.push_back(1);

    // Setup header fields as (value, bit count), in stream order.
    const std::vector<std::pair<std::uint32_t, int>> fields = {
        {0, 8},                                   // one codebook
        {0x42, 8}, {0x43, 8}, {0x56, 8},          //   sync
        {1, 16}, {2, 24},                         //   1 dimension, 2 entries
        {0, 1}, {0, 1}, {0, 5}, {0, 5},           //   not ordered, not sparse, code lengths 1 and 1
        {0, 4},                                   //   no lookup table
        {0, 6}, {0, 16},                          // one time-domain placeholder
        {0, 6}, {1, 16},                          // one floor, type 1
        {0, 5}, {0, 2}, {7, 4},                   //   no partitions, multiplier 1, range bits 7
        {0, 6}, {0, 16},                          // one residue, type 0
        {0, 24}, {0, 24}, {0, 24},                //   begin, end, partition size 1
        {0, 6}, {0, 8}, {0, 3}, {0, 1},           //   one classification, class book 0, no cascade
        {0, 6}, {0, 16}, {0, 1}, {0, 1}, {0, 2},  // one mapping: one submap, no coupling
        {0, 8}, {0, 8}, {0, 8},                   //   submap: floor 0, residue 0
        {0, 6}, {0, 1}, {0, 16}, {0, 16}, {0, 8}, // one mode: short blocks, mapping 0
        {1, 1},                                   // framing
    };
    ogg::BitWriter b;
    for (const auto& [value, bits] : fields) b.Put(value, bits);
    const std::string setup = "\x05vorbis" + b.bytes();

    std::vector<std::string> audio(static_cast<std::size_t>(packets), std::string(1, '\0'));
    const std::uint64_t frames = packets > 0 ? static_cast<std::uint64_t>(packets - 1) * 128 : 0;
    return ogg::Page({id}, 0x02, 0, 0) + ogg::Page({comment}, 0, 0, 1) + ogg::Page({setup}, 0, 0, 2) +
           ogg::Page(audio, 0x04, frames, 3);
}

}  // namespace BundleTestFiles
