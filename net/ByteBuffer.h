#pragma once
// The binary message buffer that scripts use to build outgoing messages and to parse the
// bodies of incoming packets. It fixes the byte order of every primitive on the wire and
// is therefore the reference for the game protocol's field encoding.
//
// A buffer is either a write buffer or a read buffer, never both:
//
//   ByteBuffer out;                     // write buffer: starts empty, grows
//   out.WriteShort(7); out.WriteInt(1);
//   std::vector<std::uint8_t> frame = out.ToBytes();
//
//   ByteBuffer in(std::move(body));     // read buffer over the bytes (taken over, no copy)
//   std::int32_t id = in.ReadInt();
//
// Byte order, agreed with the game server and kept exactly:
//   WriteShort/WriteInt/WriteLong/WriteFloat/WriteDouble   big-endian
//   ReadInt/ReadFloat/ReadDouble                            big-endian
//   ReadShort (unsigned, 0..65535) and ReadLong             LITTLE-endian
// Floats and doubles travel as their IEEE-754 bit image (the bits are never changed).
//
// Strings and byte blocks carry no length and no terminator: WriteString/WriteBytes
// append the bytes only, ReadString/ReadBytes take everything that is left. A message
// holding one must end with it or carry a length field the script writes and reads.
//
// Failures (all raised to the caller; a script sees a script error):
//   - a read past the end raises Orvane::IO::EndOfStreamError after consuming the bytes
//     that were there;
//   - writing to a read buffer, reading from or ToBytes/Flush on a write buffer, and any
//     use after Close (Close included) raise Orvane::IO::MissingObjectError.
// Invalid UTF-8 in ReadString becomes U+FFFD per invalid sequence; it never fails.
//
// Not thread-safe: one thread at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/MemoryStream.h"
#include "net/StreamErrors.h"

class ByteBuffer {
public:
    /// A new, empty write buffer.
    ByteBuffer();
    /// A read buffer positioned at the first byte of `data` (taken over, not copied).
    explicit ByteBuffer(std::vector<std::uint8_t> data);
    ~ByteBuffer();

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&&) noexcept;
    ByteBuffer& operator=(ByteBuffer&&) noexcept;

    void WriteByte(std::uint8_t v);
    /// 2 bytes, big-endian two's complement.
    void WriteShort(std::int16_t v);
    /// 4 bytes, big-endian two's complement.
    void WriteInt(std::int32_t v);
    /// 8 bytes, big-endian two's complement.
    void WriteLong(std::int64_t v);
    /// The 4-byte IEEE-754 image, most significant byte first.
    void WriteFloat(float v);
    /// The 8-byte IEEE-754 image, most significant byte first.
    void WriteDouble(double v);
    /// The UTF-8 bytes of `v`: no length prefix, no terminator.
    void WriteString(std::string_view v);
    /// The bytes as they are: no length prefix.
    void WriteBytes(std::span<const std::uint8_t> v);

    std::uint8_t ReadByte();
    /// 2 bytes, LITTLE-endian, unsigned (the opposite order from WriteShort).
    std::uint16_t ReadShort();
    /// 4 bytes, big-endian, signed.
    std::int32_t ReadInt();
    /// 8 bytes, LITTLE-endian, signed (the opposite order from WriteLong).
    std::int64_t ReadLong();
    /// 4 bytes as a big-endian IEEE-754 single.
    float ReadFloat();
    /// 8 bytes as a big-endian IEEE-754 double.
    double ReadDouble();
    /// Every remaining byte, decoded as UTF-8 (empty when nothing is left).
    std::string ReadString();
    /// Every remaining byte, in a new array (empty when nothing is left).
    std::vector<std::uint8_t> ReadBytes();

    /// Everything written so far, in a new array (write buffers only). Writing may go on
    /// afterwards and appends after these bytes.
    std::vector<std::uint8_t> ToBytes();
    /// Flushes the writer (write buffers only).
    void Flush();
    /// Closes the writer or reader and the stream and forgets them; the buffer is
    /// unusable afterwards.
    void Close();

private:
    Orvane::IO::BinaryWriter& Writer();
    Orvane::IO::BinaryReader& Reader();
    std::size_t Remaining() const;

    std::unique_ptr<Orvane::IO::MemoryStream> stream;
    std::unique_ptr<Orvane::IO::BinaryWriter> writer;  // write buffers only
    std::unique_ptr<Orvane::IO::BinaryReader> reader;  // read buffers only
};
