#pragma once
// Reads little-endian primitives from a MemoryStream at its position, whatever the
// host's byte order. A read that finds too few bytes raises EndOfStreamError after
// consuming what was there. The reader does not own the stream: closing the reader
// leaves the stream open (its owner closes it); a closed reader raises
// ObjectDisposedError.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/MemoryStream.h"

namespace Orvane::IO {

class BinaryReader {
public:
    /// `stream` must outlive the reader.
    explicit BinaryReader(MemoryStream& stream) noexcept : stream_(&stream) {}

    std::uint8_t ReadByte();
    std::int8_t ReadSByte();
    bool ReadBoolean();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    /// Up to `count` bytes; fewer (no error) when the stream ends first. ArgumentError
    /// for a negative count.
    std::vector<std::uint8_t> ReadBytes(int count);
    /// Fills `dst` completely or raises EndOfStreamError (having consumed what was there).
    void ReadExactly(std::span<std::uint8_t> dst);

    MemoryStream& BaseStream();
    void Close() noexcept { stream_ = nullptr; }
    bool IsClosed() const noexcept { return stream_ == nullptr; }

private:
    template <class T>
    T ReadLittleEndian();

    MemoryStream* stream_;
};

}  // namespace Orvane::IO
