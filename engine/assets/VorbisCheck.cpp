/*
 * Reads the three Vorbis header packets of an Ogg file and checks their fields before a decoder
 * sees them. ReadPackets joins the page segments into packets, and CheckVorbisHeaders checks the
 * identification packet, then the comments, then the setup packet. The setup fields are not byte
 * aligned, so one Bits reader passes through the codebook, floor, residue and mapping checks in
 * stream order. Setup carries the counts found by the earlier checks, which later ones use as
 * limits for the indices they read. The first failure ends the check with a message.
 */
#include "engine/assets/VorbisCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/assets/BundleLimits.h"

namespace Engine {
namespace {

// Bounds on the setup header; libvorbis' own books are far below them.
constexpr std::uint64_t kMaxBookEntries = 1u << 20;
// Limits the stored lookup values as well, since a table holds at most one value per entry and
// dimension.
constexpr std::uint64_t kMaxBookValues = 1u << 22;      // entries * dimensions of one book
constexpr std::uint64_t kMaxTotalEntries = 1u << 22;    // over all books
constexpr std::size_t kMaxHeaderPacket = 16u << 20;

/// The first `count` packets of the stream (Ogg lacing), as a decoder reads them.
bool ReadPackets(std::span<const std::uint8_t> d, std::size_t count, std::vector<std::vector<std::uint8_t>>& out,
                 std::string& error) {
    std::size_t pos = 0;
    // Lives outside the page loop, so a packet that fills the rest of one page continues with the
    // first segment of the next.
    std::vector<std::uint8_t> current;
    bool firstPage = true;
    while (out.size() < count) {
        if (d.size() - pos < 27 || std::memcmp(d.data() + pos, "OggS", 4) != 0 || d[pos + 4] != 0) {
            error = "damaged Ogg stream (bad page header)";
            return false;
        }
        const std::size_t segments = d[pos + 26];
        if (d.size() - pos - 27 < segments) {
            error = "damaged Ogg stream (truncated page)";
            return false;
        }
        const std::uint8_t* lacing = d.data() + pos + 27;
        std::size_t body = pos + 27 + segments;
        // The first page has to hold the identification header alone, and that packet is exactly
        // 30 bytes, hence a single lacing value of 30.
        if (firstPage && (segments != 1 || lacing[0] != 30)) {
            error = "not a Vorbis stream (bad first page)";
            return false;
        }
        firstPage = false;
        for (std::size_t s = 0; s < segments && out.size() < count; ++s) {
            const std::size_t len = lacing[s];
            if (d.size() - body < len) {
                error = "damaged Ogg stream (truncated page)";
                return false;
            }
            current.insert(current.end(), d.begin() + static_cast<std::ptrdiff_t>(body),
                           d.begin() + static_cast<std::ptrdiff_t>(body + len));
            body += len;
            if (current.size() > kMaxHeaderPacket) {
                error = "damaged Vorbis stream (header too large)";
                return false;
            }
            // A lacing value of 255 means that the packet goes on; a smaller one ends it. A packet
            // of 300 bytes is laced 255, 45, and one of 510 bytes needs 255, 255, 0.
            if (len < 255) {
                out.push_back(std::move(current));
                current.clear();
            }
        }
        std::size_t pageEnd = pos + 27 + segments;
        // The page end is summed from the whole lacing table, because the loop above stops early
        // once enough packets are complete and body may then lie short of it.
        for (std::size_t s = 0; s < segments; ++s) pageEnd += lacing[s];
        if (pageEnd > d.size()) pageEnd = d.size();
        pos = pageEnd;
    }
    return true;
}

/// LSB-first bit reader over one packet; reading past its end sets `overrun`.
class Bits {
public:
    // Keeps a reference to the packet, which must outlive the reader.
    explicit Bits(const std::vector<std::uint8_t>& p) : p_(p) {}
    // The first bit read becomes the lowest bit of the result: from the byte 0xB4, Get(3) gives 4
    // and a following Get(5) gives 22. A read that runs out returns 0 and leaves the position at
    // the end, so callers may finish a bounded loop and test overrun afterwards.
    std::uint32_t Get(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bit_ >= p_.size() * 8) {
                overrun = true;
                return 0;
            }
            if (p_[bit_ / 8] & (1u << (bit_ % 8))) v |= 1u << i;
            ++bit_;
        }
        return v;
    }
    bool overrun = false;

private:
    const std::vector<std::uint8_t>& p_;
    std::size_t bit_ = 0;
};

// Number of bits needed to write n: 0 for 0, 3 for 7 and 4 for 8. It gives the width of fields
// whose size depends on a range.
int Ilog(std::int64_t n) {
    int bits = 0;
    while (n > 0) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// The greatest r with r^dim <= entries, from a float estimate checked exactly. A power too
// large for an int is refused.
int Lookup1Values(int entries, int dim) {
    const auto pow = [dim](int base) { return std::pow(static_cast<double>(static_cast<float>(base)), dim); };
    int r = static_cast<int>(std::floor(std::exp(static_cast<double>(
        static_cast<float>(std::log(static_cast<double>(static_cast<float>(entries)))) / static_cast<float>(dim)))));
    // The next line casts this power to int, which is defined only below 2^31.
    if (!(pow(r + 1) < 2147483648.0)) return -1;
    // Rounding can leave the estimate one too low, so one step up is tried. With 81 entries and 4
    // dimensions an estimate of 2 becomes 3, since 3^4 is 81; an estimate of 3 stays, since 4^4 is
    // 256.
    if (static_cast<int>(std::floor(pow(r + 1))) <= entries) ++r;
    if (pow(r + 1) <= entries) return -1;
    if (static_cast<int>(std::floor(pow(r))) > entries) return -1;
    return r;
}

/// Whether these code lengths (0 = unused) assign codewords as the decoder does.
bool Huffman(const std::vector<std::uint8_t>& lengths) {
    std::array<std::uint32_t, 32> available{};
    std::size_t k = 0;
    while (k < lengths.size() && lengths[k] == 0) ++k;
    if (k == lengths.size()) return true;
    // The first used entry gets the all-zero codeword, which leaves the sibling branch free at
    // each depth along its path.
    for (int i = 1; i <= lengths[k]; ++i) available[static_cast<std::size_t>(i)] = 1u << (32 - i);
    for (std::size_t i = k + 1; i < lengths.size(); ++i) {
        int z = lengths[i];
        if (z == 0) continue;
        // When no branch is free at the wanted depth, the nearest shallower one is split: its
        // first leaf is used, and one sibling is left at each depth from there down to want.
        const int want = z;
        while (z > 0 && available[static_cast<std::size_t>(z)] == 0) --z;
        if (z == 0) return false;
        const std::uint32_t res = available[static_cast<std::size_t>(z)];
        available[static_cast<std::size_t>(z)] = 0;
        for (int y = want; y > z; --y) available[static_cast<std::size_t>(y)] = res + (1u << (32 - y));
    }
    return true;
}

// What the setup checks pass on to one another. The number of codebooks is the size of bookDims.
struct Setup {
    std::vector<int> bookDims;
    int floors = 0;
    int residues = 0;
    int mappings = 0;
};

bool Fail(std::string& error, const char* what) {
    error = std::string("damaged Vorbis stream (") + what + ")";
    return false;
}

bool CheckCodebooks(Bits& b, Setup& s, std::string& error) {
    const int count = static_cast<int>(b.Get(8)) + 1;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        // Reading past the end gives zeros, so a header that stops before a codebook fails here
        // too.
        if (b.Get(8) != 0x42 || b.Get(8) != 0x43 || b.Get(8) != 0x56) return Fail(error, "codebook sync");
        const int dims = static_cast<int>(b.Get(16));
        const int entries = static_cast<int>(b.Get(24));
        if (dims == 0 || entries == 0) return Fail(error, "empty codebook");
        // Checked before the lengths are allocated. The product is formed in 64 bits, as 24-bit
        // entries times 16-bit dimensions can reach almost 2^40.
        if (static_cast<std::uint64_t>(entries) > kMaxBookEntries ||
            static_cast<std::uint64_t>(entries) * static_cast<std::uint64_t>(dims) > kMaxBookValues)
            return Fail(error, "codebook too large");
        total += static_cast<std::uint64_t>(entries);
        if (total > kMaxTotalEntries) return Fail(error, "codebooks too large");
        std::vector<std::uint8_t> lengths(static_cast<std::size_t>(entries), 0);
        const bool ordered = b.Get(1) != 0;
        if (ordered) {
            int current = 0;
            int length = static_cast<int>(b.Get(5)) + 1;
            // Ordered books store how many entries have each successive length. With 6 entries and
            // a first length of 2, counts of 2 and 4 give two codes of length 2 and four of length
            // 3. A count of 0 is allowed; the loop still ends, because length grows each time and
            // is refused at 32.
            while (current < entries) {
                const int n = static_cast<int>(b.Get(Ilog(entries - current)));
                if (length >= 32 || current + n > entries || b.overrun) return Fail(error, "codebook lengths");
                std::memset(lengths.data() + current, length, static_cast<std::size_t>(n));
                current += n;
                ++length;
            }
        } else {
            const bool sparse = b.Get(1) != 0;
            for (int j = 0; j < entries; ++j) {
                // In a sparse book a clear bit marks an unused entry, whose length stays 0 and
                // which Huffman skips.
                if (sparse && b.Get(1) == 0) continue;
                const int len = static_cast<int>(b.Get(5)) + 1;
                if (len == 32) return Fail(error, "codebook lengths");
                lengths[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(len);
            }
        }
        // Must come before Huffman, which would otherwise judge lengths made up from the zeros of
        // an overrun.
        if (b.overrun) return Fail(error, "truncated setup header");
        if (!Huffman(lengths)) return Fail(error, "codebook codes");
        const std::uint32_t lookup = b.Get(4);
        if (lookup > 2) return Fail(error, "codebook lookup type");
        if (lookup > 0) {
            // These fields and the table values below are read only to move the reader past them,
            // so that the next codebook starts at the right bit.
            b.Get(32);
            b.Get(32);
            const int valueBits = static_cast<int>(b.Get(4)) + 1;
            b.Get(1);
            std::int64_t values = 0;
            if (lookup == 1) {
                // Type 1 shares one short list of values among all dimensions, while type 2 stores
                // a value for each entry and dimension. For 81 entries of 4 dimensions that is 3
                // values against 324.
                values = Lookup1Values(entries, dims);
                if (values < 0) return Fail(error, "codebook lookup values");
            } else {
                values = static_cast<std::int64_t>(entries) * dims;
            }
            if (values == 0) return Fail(error, "codebook lookup values");
            for (std::int64_t j = 0; j < values && !b.overrun; ++j) b.Get(valueBits);
        }
        if (b.overrun) return Fail(error, "truncated setup header");
        s.bookDims.push_back(dims);
    }
    return true;
}

bool CheckFloors(Bits& b, Setup& s, std::string& error) {
    const int books = static_cast<int>(s.bookDims.size());
    const int timeCount = static_cast<int>(b.Get(6)) + 1;
    for (int i = 0; i < timeCount; ++i)
        if (b.Get(16) != 0) return Fail(error, "time domain transform");
    s.floors = static_cast<int>(b.Get(6)) + 1;
    for (int i = 0; i < s.floors; ++i) {
        if (b.Get(16) != 1) return Fail(error, "floor type");  // floor 0 is not supported
        const int partitions = static_cast<int>(b.Get(5));
        std::array<int, 32> classList{};
        // Stays -1 when there are no partitions, so no class is read. Otherwise classes 0 up to
        // the highest one used are stored, including numbers that no partition names.
        int maxClass = -1;
        for (int j = 0; j < partitions; ++j) {
            classList[static_cast<std::size_t>(j)] = static_cast<int>(b.Get(4));
            maxClass = std::max(maxClass, classList[static_cast<std::size_t>(j)]);
        }
        std::array<int, 16> classDims{};
        for (int j = 0; j <= maxClass; ++j) {
            classDims[static_cast<std::size_t>(j)] = static_cast<int>(b.Get(3)) + 1;
            const int sub = static_cast<int>(b.Get(2));
            if (sub != 0 && static_cast<int>(b.Get(8)) >= books) return Fail(error, "floor book");
            // Sub-book numbers are stored plus one: 0 stands for no book and passes as -1.
            for (int k = 0; k < (1 << sub); ++k)
                if (static_cast<int>(b.Get(8)) - 1 >= books) return Fail(error, "floor book");
        }
        b.Get(2);
        const int rangeBits = static_cast<int>(b.Get(4));
        // The two ends of the curve are implied rather than stored. Each point is read with
        // rangeBits bits, so it lies below the upper end, but it can repeat 0 or another point.
        std::vector<std::uint32_t> xs{0, 1u << rangeBits};
        for (int j = 0; j < partitions; ++j)
            for (int k = 0; k < classDims[static_cast<std::size_t>(classList[static_cast<std::size_t>(j)])]; ++k)
                xs.push_back(b.Get(rangeBits));
        // Sorting brings equal positions together. They are refused because the curve is
        // interpolated between neighbouring points, which needs a distance above zero.
        std::sort(xs.begin(), xs.end());
        if (std::adjacent_find(xs.begin(), xs.end()) != xs.end()) return Fail(error, "floor points");
        if (b.overrun) return Fail(error, "truncated setup header");
    }
    return true;
}

bool CheckResidues(Bits& b, Setup& s, std::string& error) {
    const int books = static_cast<int>(s.bookDims.size());
    s.residues = static_cast<int>(b.Get(6)) + 1;
    for (int i = 0; i < s.residues; ++i) {
        if (b.Get(16) > 2) return Fail(error, "residue type");
        const std::uint32_t begin = b.Get(24);
        const std::uint32_t end = b.Get(24);
        if (end < begin) return Fail(error, "residue range");
        // Stored minus one, so the partition size is at least 1.
        const std::uint32_t partSize = b.Get(24) + 1;
        const int classifications = static_cast<int>(b.Get(6)) + 1;
        if (static_cast<int>(b.Get(8)) >= books) return Fail(error, "residue book");
        std::vector<int> cascade;
        for (int j = 0; j < classifications; ++j) {
            const int low = static_cast<int>(b.Get(3));
            const int high = b.Get(1) ? static_cast<int>(b.Get(5)) : 0;
            // Forms an 8-bit mask of the passes that have a book: low 5 and high 2 give 21, which
            // is passes 0, 2 and 4.
            cascade.push_back(high * 8 + low);
        }
        // The book numbers follow only after the masks of all classifications, so the two loops
        // cannot be merged without reading the wrong bits. The remainder below is defined because
        // CheckCodebooks refuses books with no dimensions.
        for (int j = 0; j < classifications; ++j)
            for (int k = 0; k < 8; ++k) {
                if (!(cascade[static_cast<std::size_t>(j)] & (1 << k))) continue;
                const int book = static_cast<int>(b.Get(8));
                if (book >= books) return Fail(error, "residue book");
                // A vector that straddles a partition has no defined decoding.
                if (partSize % static_cast<std::uint32_t>(s.bookDims[static_cast<std::size_t>(book)]) != 0)
                    return Fail(error, "residue partition");
            }
        if (b.overrun) return Fail(error, "truncated setup header");
    }
    return true;
}

bool CheckMappingsAndModes(Bits& b, Setup& s, int channels, std::string& error) {
    s.mappings = static_cast<int>(b.Get(6)) + 1;
    for (int i = 0; i < s.mappings; ++i) {
        if (b.Get(16) != 0) return Fail(error, "mapping type");
        const int submaps = b.Get(1) ? static_cast<int>(b.Get(4)) + 1 : 1;
        if (b.Get(1)) {
            const int steps = static_cast<int>(b.Get(8)) + 1;
            if (steps > channels) return Fail(error, "channel coupling");
            for (int k = 0; k < steps; ++k) {
                // Channel numbers take just the bits the highest one needs: 1 bit in stereo and 3
                // bits for 6 channels. In mono they take none, both read as 0, and the coupling is
                // refused because a channel cannot be paired with itself.
                const int m = static_cast<int>(b.Get(Ilog(channels - 1)));
                const int a = static_cast<int>(b.Get(Ilog(channels - 1)));
                if (m >= channels || a >= channels || m == a) return Fail(error, "channel coupling");
            }
        }
        if (b.Get(2) != 0) return Fail(error, "mapping reserved bits");
        // The channel assignment is stored only when there is a choice of submaps; reading it for
        // a single one would shift everything after it.
        if (submaps > 1)
            for (int c = 0; c < channels; ++c)
                if (static_cast<int>(b.Get(4)) >= submaps) return Fail(error, "mapping mux");
        for (int j = 0; j < submaps; ++j) {
            // An unused byte, skipped to reach the floor and residue numbers.
            b.Get(8);
            if (static_cast<int>(b.Get(8)) >= s.floors) return Fail(error, "mapping floor");
            if (static_cast<int>(b.Get(8)) >= s.residues) return Fail(error, "mapping residue");
        }
    }
    const int modes = static_cast<int>(b.Get(6)) + 1;
    for (int i = 0; i < modes; ++i) {
        b.Get(1);
        if (b.Get(16) != 0 || b.Get(16) != 0) return Fail(error, "mode window");
        if (static_cast<int>(b.Get(8)) >= s.mappings) return Fail(error, "mode mapping");
    }
    // The loops above have small fixed bounds, so a single test at the end is enough to catch a
    // packet that ran out.
    if (b.overrun) return Fail(error, "truncated setup header");
    return true;
}

// The 7 bytes matched here are what lets CheckComments and the setup reader start at offset 7.
bool IsHeader(const std::vector<std::uint8_t>& p, std::uint8_t type) {
    return p.size() >= 7 && p[0] == type && std::memcmp(p.data() + 1, "vorbis", 6) == 0;
}

// The caller must have made sure that four bytes remain at this offset.
std::uint32_t Le32(const std::vector<std::uint8_t>& p, std::size_t at) {
    return static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
           static_cast<std::uint32_t>(p[at + 2]) << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24;
}

bool CheckComments(const std::vector<std::uint8_t>& p, std::string& error) {
    std::size_t at = 7;
    // Moves forward only when n bytes remain, so at stays within the packet and the subtractions
    // cannot wrap.
    const auto take = [&](std::uint64_t n) {
        if (p.size() - at < n) return false;
        at += static_cast<std::size_t>(n);
        return true;
    };
    if (p.size() - at < 4) return Fail(error, "comment header");
    const std::uint32_t vendor = Le32(p, at);
    if (!take(4) || !take(vendor) || p.size() - at < 4) return Fail(error, "comment header");
    const std::uint32_t count = Le32(p, at);
    take(4);
    // A comment takes at least its 4-byte length field, so with 40 bytes left a count above 10 is
    // refused before the loop starts.
    if (count > (p.size() - at) / 4) return Fail(error, "comment header");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (p.size() - at < 4) return Fail(error, "comment header");
        const std::uint32_t len = Le32(p, at);
        if (!take(4) || !take(len)) return Fail(error, "comment header");
    }
    // The byte after the last comment must exist and have its lowest bit, the framing bit, set.
    if (at >= p.size() || !(p[at] & 1)) return Fail(error, "comment header");
    return true;
}

}  // namespace

bool CheckVorbisHeaders(std::span<const std::uint8_t> ogg, std::string& error) {
    std::vector<std::vector<std::uint8_t>> packets;
    if (!ReadPackets(ogg, 3, packets, error)) return false;
    const auto& id = packets[0];
    if (!IsHeader(id, 1) || id.size() != 30 || Le32(id, 7) != 0) return Fail(error, "identification header");
    const int channels = id[11];
    const std::uint32_t rate = Le32(id, 12);
    if (channels < 1 || channels > BundleLimits::kMaxSoundChannels) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate == 0 || rate > static_cast<std::uint32_t>(BundleLimits::kMaxSoundFrequency)) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    // The two block sizes are stored as powers of two in one byte, the smaller in the low half:
    // 0xB8 means 2^8 = 256 and 2^11 = 2048. The allowed range of 6 to 13 is 64 to 8192 samples.
    const int log0 = id[28] & 15, log1 = id[28] >> 4;
    if (log0 < 6 || log0 > 13 || log1 < 6 || log1 > 13 || log0 > log1 || !(id[29] & 1))
        return Fail(error, "identification header");
    if (!IsHeader(packets[1], 3)) return Fail(error, "comment header");
    if (!CheckComments(packets[1], error)) return false;
    if (!IsHeader(packets[2], 5)) return Fail(error, "setup header");
    // The copy leaves out the 7 bytes of packet type and name. Bits refers to it, so it has to
    // stay alive until the last check is done.
    std::vector<std::uint8_t> setupBody(packets[2].begin() + 7, packets[2].end());
    Bits bits(setupBody);
    Setup setup;
    // The order is fixed: each check starts at the bit where the one before stopped, and uses the
    // counts it left in setup. The first failure skips the rest, so its message is the one
    // reported.
    return CheckCodebooks(bits, setup, error) && CheckFloors(bits, setup, error) &&
           CheckResidues(bits, setup, error) && CheckMappingsAndModes(bits, setup, channels, error);
}

}  // namespace Engine
