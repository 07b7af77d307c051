/*
 * Puts typed values into a MemoryStream as little-endian bytes. Each numeric overload passes its
 * value to WriteLittleEndian, so the argument's static type alone fixes how many bytes are
 * written. Byte spans skip the conversion, and every path checks for a closed writer in
 * BaseStream.
 */
#include "net/BinaryWriter.h"

#include "net/ByteOrder.h"
#include "net/StreamErrors.h"

namespace Orvane::IO {

MemoryStream& BinaryWriter::BaseStream() {
    if (!stream_) throw ObjectDisposedError("Cannot write to a closed BinaryWriter.");
    return *stream_;
}

// An std::int32_t of 1 is stored as 01 00 00 00, while the same number as std::int16_t takes only
// 01 00.
template <class T>
void BinaryWriter::WriteLittleEndian(T value) {
    const auto bytes = LittleEndianBytes(value);
    BaseStream().Write(bytes);
}

void BinaryWriter::Write(std::uint8_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::int8_t value) { WriteLittleEndian(value); }
// Converted to an explicit 1 or 0 so that the stored form is one byte and does not depend on how
// the host represents bool.
void BinaryWriter::Write(bool value) { WriteLittleEndian(static_cast<std::uint8_t>(value ? 1 : 0)); }
void BinaryWriter::Write(std::int16_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::uint16_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::int32_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::uint32_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::int64_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::uint64_t value) { WriteLittleEndian(value); }
void BinaryWriter::Write(float value) { WriteLittleEndian(value); }
void BinaryWriter::Write(double value) { WriteLittleEndian(value); }
void BinaryWriter::Write(std::span<const std::uint8_t> bytes) { BaseStream().Write(bytes); }

void BinaryWriter::Flush() { BaseStream().Flush(); }

}  // namespace Orvane::IO
