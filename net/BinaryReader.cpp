/*
 * Turns bytes of a MemoryStream into typed values. The primitive reads go through
 * ReadLittleEndian, which fills a fixed array with ReadExactly and converts it, while ReadBytes
 * asks the stream directly and accepts a short result. Both paths reach the stream through
 * BaseStream, which is where a closed reader is refused.
 */
#include "net/BinaryReader.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/Errors.h"
#include "net/ByteOrder.h"
#include "net/StreamErrors.h"

namespace Orvane::IO {

MemoryStream& BinaryReader::BaseStream() {
    if (!stream_) throw ObjectDisposedError("Cannot read from a closed BinaryReader.");
    return *stream_;
}

// An empty `dst` succeeds even at the end of the stream, since 0 bytes are not fewer than 0, but a
// closed reader still raises.
void BinaryReader::ReadExactly(std::span<std::uint8_t> dst) {
    const std::size_t got = BaseStream().Read(dst);
    if (got < dst.size()) throw EndOfStreamError("Unable to read beyond the end of the stream.");
}

// The size of T decides how many bytes are consumed: the bytes 01 02 read as a 16-bit value give
// 0x0201.
template <class T>
T BinaryReader::ReadLittleEndian() {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    ReadExactly(bytes);
    return FromLittleEndianBytes<T>(bytes);
}

std::uint8_t BinaryReader::ReadByte() { return ReadLittleEndian<std::uint8_t>(); }
std::int8_t BinaryReader::ReadSByte() { return ReadLittleEndian<std::int8_t>(); }
// Any non-zero byte counts as true, not just 1.
bool BinaryReader::ReadBoolean() { return ReadByte() != 0; }
std::int16_t BinaryReader::ReadInt16() { return ReadLittleEndian<std::int16_t>(); }
std::uint16_t BinaryReader::ReadUInt16() { return ReadLittleEndian<std::uint16_t>(); }
std::int32_t BinaryReader::ReadInt32() { return ReadLittleEndian<std::int32_t>(); }
std::uint32_t BinaryReader::ReadUInt32() { return ReadLittleEndian<std::uint32_t>(); }
std::int64_t BinaryReader::ReadInt64() { return ReadLittleEndian<std::int64_t>(); }
std::uint64_t BinaryReader::ReadUInt64() { return ReadLittleEndian<std::uint64_t>(); }
float BinaryReader::ReadSingle() { return ReadLittleEndian<float>(); }
double BinaryReader::ReadDouble() { return ReadLittleEndian<double>(); }

std::vector<std::uint8_t> BinaryReader::ReadBytes(int count) {
    if (count < 0) throw Engine::ArgumentError("ReadBytes: count must not be negative: " + std::to_string(count));
    MemoryStream& stream = BaseStream();
    // Clamped at 0 because a position past the end would give a negative difference and then a
    // huge vector size.
    const std::int64_t left = std::max<std::int64_t>(0, stream.Length() - stream.Position());
    // Sizing by what is left keeps a large `count` from allocating more than the stream can fill:
    // with length 8, position 5 and count 10, the result has 3 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::int64_t>(count, left)));
    stream.Read(bytes);
    return bytes;
}

}  // namespace Orvane::IO
