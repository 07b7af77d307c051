/*
 * Implements the message buffer on top of a MemoryStream with either a writer or a reader
 * attached. Which of the two exists decides the kind of buffer, and Writer and Reader turn a wrong
 * or late call into MissingObjectError. The stream classes work in little-endian, so big-endian
 * fields are made by reversing the value before a write or after a read. Close drops all three
 * objects, and a null stream then marks the buffer as closed.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "net/ByteOrder.h"
#include "net/Utf8.h"

using Orvane::IO::BinaryReader;
using Orvane::IO::BinaryWriter;
using Orvane::IO::MemoryStream;
using Orvane::IO::MissingObjectError;
using Orvane::IO::ReverseBytes;

// The stream is declared before the writer and so is constructed first, which lets the writer bind
// to it.
ByteBuffer::ByteBuffer() : stream(std::make_unique<MemoryStream>()), writer(std::make_unique<BinaryWriter>(*stream)) {}

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> data)
    : stream(std::make_unique<MemoryStream>(std::move(data), false)), reader(std::make_unique<BinaryReader>(*stream)) {}

ByteBuffer::~ByteBuffer() = default;
// The stream lives on the heap and keeps its address in a move, so the moved writer or reader
// still points at it. The source is left without a stream and acts as closed.
ByteBuffer::ByteBuffer(ByteBuffer&&) noexcept = default;
ByteBuffer& ByteBuffer::operator=(ByteBuffer&&) noexcept = default;

BinaryWriter& ByteBuffer::Writer() {
    if (!writer)
        throw MissingObjectError(stream ? "ByteBuffer: a read buffer has no writer"
                                        : "ByteBuffer: the buffer is closed");
    return *writer;
}

BinaryReader& ByteBuffer::Reader() {
    if (!reader)
        throw MissingObjectError(stream ? "ByteBuffer: a write buffer has no reader"
                                        : "ByteBuffer: the buffer is closed");
    return *reader;
}

// Needs an open stream, so callers check through Reader first.
std::size_t ByteBuffer::Remaining() const {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, stream->Length() - stream->Position()));
}

// Writes: the writer stores little-endian, so reversing first puts the most significant
// byte first on the wire. Floats travel as their bit image (never through a float
// register after the reversal, which could alter a NaN's payload).
void ByteBuffer::WriteByte(std::uint8_t v) { Writer().Write(v); }
// For 7, the value 0x0007 is reversed to 0x0700, which the writer stores as 00 07.
void ByteBuffer::WriteShort(std::int16_t v) { Writer().Write(ReverseBytes(v)); }
void ByteBuffer::WriteInt(std::int32_t v) { Writer().Write(ReverseBytes(v)); }
void ByteBuffer::WriteLong(std::int64_t v) { Writer().Write(ReverseBytes(v)); }
void ByteBuffer::WriteFloat(float v) { Writer().Write(ReverseBytes(std::bit_cast<std::uint32_t>(v))); }
void ByteBuffer::WriteDouble(double v) { Writer().Write(ReverseBytes(std::bit_cast<std::uint64_t>(v))); }

void ByteBuffer::WriteString(std::string_view v) {
    Writer().Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
}

void ByteBuffer::WriteBytes(std::span<const std::uint8_t> v) { Writer().Write(v); }

// Reads: ReadShort and ReadLong take the reader's little-endian value unchanged; the
// others reverse it back to the big-endian wire order.
std::uint8_t ByteBuffer::ReadByte() { return Reader().ReadByte(); }
// The bytes 07 00 give 7, while 00 07 gives 1792.
std::uint16_t ByteBuffer::ReadShort() { return Reader().ReadUInt16(); }
// The bytes 00 00 00 01 arrive as 0x01000000 and are reversed to 1.
std::int32_t ByteBuffer::ReadInt() { return ReverseBytes(Reader().ReadInt32()); }
std::int64_t ByteBuffer::ReadLong() { return Reader().ReadInt64(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReverseBytes(Reader().ReadUInt32())); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReverseBytes(Reader().ReadUInt64())); }

std::string ByteBuffer::ReadString() {
    const std::vector<std::uint8_t> bytes = ReadBytes();
    return Orvane::IO::DecodeUtf8Lossy(bytes);
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes() {
    // Must come before Remaining, which would dereference a null stream after Close.
    BinaryReader& r = Reader();
    std::vector<std::uint8_t> bytes(Remaining());
    r.ReadExactly(bytes);
    return bytes;
}

std::vector<std::uint8_t> ByteBuffer::ToBytes() {
    // Writer raises for a read buffer or a closed one, so the stream is known to exist on the next
    // line.
    Writer().Flush();
    return stream->ToArray();
}

void ByteBuffer::Flush() { Writer().Flush(); }

void ByteBuffer::Close() {
    if (!stream) throw MissingObjectError("ByteBuffer: the buffer is closed");
    if (writer) writer->Close();
    if (reader) reader->Close();
    stream->Close();
    writer.reset();
    reader.reset();
    stream.reset();
}
