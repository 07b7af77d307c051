#pragma once
// Writes little-endian primitives to a MemoryStream at its position, whatever the
// host's byte order. Nothing is buffered: every write reaches the stream at once, so
// Flush only checks that the writer is open. The writer does not own the stream:
// closing the writer leaves the stream open (its owner closes it); a closed writer
// raises ObjectDisposedError.
#include <cstdint>
#include <span>

#include "net/MemoryStream.h"

namespace Orvane::IO {

class BinaryWriter {
public:
    /// `stream` must outlive the writer.
    explicit BinaryWriter(MemoryStream& stream) noexcept : stream_(&stream) {}

    void Write(std::uint8_t value);
    void Write(std::int8_t value);
    void Write(bool value);
    void Write(std::int16_t value);
    void Write(std::uint16_t value);
    void Write(std::int32_t value);
    void Write(std::uint32_t value);
    void Write(std::int64_t value);
    void Write(std::uint64_t value);
    void Write(float value);
    void Write(double value);
    /// The bytes as they are, no length prefix.
    void Write(std::span<const std::uint8_t> bytes);

    void Flush();
    MemoryStream& BaseStream();
    void Close() noexcept { stream_ = nullptr; }
    bool IsClosed() const noexcept { return stream_ == nullptr; }

private:
    template <class T>
    void WriteLittleEndian(T value);

    MemoryStream* stream_;
};

}  // namespace Orvane::IO
