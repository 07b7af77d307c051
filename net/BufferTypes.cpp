/*
 * Describes the buffer classes to the registry so that scripts can use them.
 * RegisterByteBufferTypes is the entry point and runs one helper per group of types. Members whose
 * C++ form suits scripts are bound directly; lambdas adapt the others, by picking an overload,
 * copying bytes or handling nil. A StreamBuffer hands out its stream, reader and writer as handles
 * that share ownership of the buffer itself.
 */
#include "net/BufferTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/ByteBuffer.h"
#include "net/MemoryStream.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"

namespace {

using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using Engine::Registry;
using Engine::TypeKind;
using Orvane::IO::BinaryReader;
using Orvane::IO::BinaryWriter;
using Orvane::IO::MemoryStream;
using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// The stream, reader and writer of a StreamBuffer: scripts reach them through the
// buffer's properties; each handle keeps its buffer alive.
void RegisterStreams(Registry& r) {
    // No constructor is registered for the stream, the reader or the writer, so these bindings
    // give scripts no way to create one on its own. Position is the one property with a setter.
    // GetBuffer builds a new array, so changing the returned bytes does not change the stream.
    r.Add<MemoryStream>("Orvane::IO::MemoryStream", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.IO.MemoryStream")
        .Property("Position", &MemoryStream::Position, &MemoryStream::SetPosition)
        .Property("Length", &MemoryStream::Length)
        .Property("CanRead", &MemoryStream::CanRead)
        .Property("CanWrite", &MemoryStream::CanWrite)
        .Method("ReadByte", &MemoryStream::ReadByte)
        .Method("Write", [](MemoryStream& s, ByteSpan bytes) { s.Write(bytes); }, {"buffer"})
        .Method("WriteByte", &MemoryStream::WriteByte, {"value"})
        .Method("ToArray", &MemoryStream::ToArray)
        .Method("GetBuffer", [](MemoryStream& s) { return Bytes(s.GetBuffer().begin(), s.GetBuffer().end()); })
        .Method("Flush", &MemoryStream::Flush)
        .Method("Close", &MemoryStream::Close);

    // ReadUInt64 has no binding. A script reads such a field with ReadInt64, which takes the same
    // eight bytes but yields a signed number: eight FF bytes arrive as -1. ReadBytes may return
    // fewer bytes than asked for, whereas the primitive reads raise when the stream runs out.
    r.Add<BinaryReader>("Orvane::IO::BinaryReader", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.IO.BinaryReader")
        .Method("ReadByte", &BinaryReader::ReadByte)
        .Method("ReadSByte", &BinaryReader::ReadSByte)
        .Method("ReadBoolean", &BinaryReader::ReadBoolean)
        .Method("ReadInt16", &BinaryReader::ReadInt16)
        .Method("ReadUInt16", &BinaryReader::ReadUInt16)
        .Method("ReadInt32", &BinaryReader::ReadInt32)
        .Method("ReadUInt32", &BinaryReader::ReadUInt32)
        .Method("ReadInt64", &BinaryReader::ReadInt64)
        .Method("ReadSingle", &BinaryReader::ReadSingle)
        .Method("ReadDouble", &BinaryReader::ReadDouble)
        .Method("ReadBytes", &BinaryReader::ReadBytes, {"count"})
        .Method("Close", &BinaryReader::Close);

    // Script numbers pick the overload: an integer writes 4 bytes, a float 8 (as a
    // double), a boolean 1, a string its bytes.
    r.Add<BinaryWriter>("Orvane::IO::BinaryWriter", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.IO.BinaryWriter")
        .Method("Write", static_cast<void (BinaryWriter::*)(std::int32_t)>(&BinaryWriter::Write), {"value"})
        .Method("Write", static_cast<void (BinaryWriter::*)(double)>(&BinaryWriter::Write), {"value"})
        .Method("Write", static_cast<void (BinaryWriter::*)(bool)>(&BinaryWriter::Write), {"value"})
        .Method("Write", [](BinaryWriter& w, ByteSpan bytes) { w.Write(bytes); }, {"buffer"})
        .Method("Flush", &BinaryWriter::Flush)
        .Method("Close", &BinaryWriter::Close);
}

void RegisterByteBuffer(Registry& r) {
    // Most entries bind the method itself, so the byte order is the one ByteBuffer applies. The
    // type does not read back all it writes: ReadShort and ReadLong use the opposite order from
    // WriteShort and WriteLong, and scripts see that difference unchanged.
    r.Add<ByteBuffer>("ByteBuffer", TypeKind::HostClass)
        .ScriptPath("Host.ByteBuffer")
        // No argument or nil makes a write buffer; a string, a read buffer over its bytes.
        .ConstructWith(
            [](std::optional<Bytes> data) {
                // The test is for presence, not for content: a present but empty array still makes
                // a read buffer, one with nothing to read. The array is moved in, so the bytes are
                // not copied again here.
                return data ? std::make_shared<ByteBuffer>(std::move(*data)) : std::make_shared<ByteBuffer>();
            },
            {"data"})
        .Method("WriteByte", &ByteBuffer::WriteByte, {"v"})
        .Method("WriteShort", &ByteBuffer::WriteShort, {"v"})
        .Method("WriteInt", &ByteBuffer::WriteInt, {"v"})
        .Method("WriteLong", &ByteBuffer::WriteLong, {"v"})
        .Method("WriteFloat", &ByteBuffer::WriteFloat, {"v"})
        .Method("WriteDouble", &ByteBuffer::WriteDouble, {"v"})
        .Method("WriteString", [](ByteBuffer& b, const std::string& v) { b.WriteString(v); }, {"v"})
        .Method("WriteBytes", [](ByteBuffer& b, ByteSpan v) { b.WriteBytes(v); }, {"v"})
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Method("Close", &ByteBuffer::Close);
}

/// A handle to a part of `buffer` that keeps the buffer alive.
template <class T>
std::shared_ptr<T> Part(StreamBuffer& buffer, T& part) {
    // The aliasing constructor shares the buffer's reference count but points at `part`, so
    // dropping the last handle destroys the whole buffer and never deletes the part alone. The
    // buffer must already be owned by a shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return std::shared_ptr<T>(buffer.shared_from_this(), &part);
}

void RegisterStreamBuffer(Registry& r) {
    // The stream, reader and writer go out through Part because each is a piece of the buffer and
    // a script may keep it after letting go of the buffer. ToArray is registered twice, once for
    // everything and once for a range, and the argument count tells them apart.
    r.Add<StreamBuffer>("CustomDataStruct::StreamBuffer", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.StreamBuffer")
        .Constructor<int, bool, bool>({"bufferSize", "canWrite", "canRead"})
        .Method("SetOperate", &StreamBuffer::SetOperate, {"canWrite", "canRead"})
        .Property("memStream", [](StreamBuffer& b) { return Part(b, b.memStream()); })
        .Property("binaryReader", [](StreamBuffer& b) { return Part(b, b.binaryReader()); })
        .Property("binaryWriter", [](StreamBuffer& b) { return Part(b, b.binaryWriter()); })
        .Property("size", &StreamBuffer::size)
        .Property("canWrite", &StreamBuffer::canWrite)
        .Property("canRead", &StreamBuffer::canRead)
        .Method("CopyFrom",
                [](StreamBuffer& b, ByteSpan src, int srcOffset, int dstOffest, int length) {
                    // The three ints have the same type, so the compiler would accept them in any
                    // order; keep this call, the lambda's parameters and the name list in step.
                    b.CopyFrom(src, srcOffset, dstOffest, length);
                },
                {"src", "srcOffset", "dstOffest", "length"})
        // A script string cannot be written into: the filled copy of `dst` is returned.
        .Method("CopyTo",
                [](const StreamBuffer& b, Bytes dst, int srcOffset, int dstOffest, int length) {
                    // `dst` is the lambda's own array, so the write does not reach the caller's
                    // value.
                    b.CopyTo(dst, srcOffset, dstOffest, length);
                    // Returning a by-value parameter moves it, so the filled array is not copied
                    // again at this point.
                    return dst;
                },
                {"dst", "srcOffset", "dstOffest", "length"})
        .Method("Position", &StreamBuffer::Position)
        .Method("SetPosition", &StreamBuffer::SetPosition, {"offset"})
        .Method("ToArray", [](const StreamBuffer& b) { return b.ToArray(); })
        .Method("ToArray", [](const StreamBuffer& b, int start, int length) { return b.ToArray(start, length); },
                {"start", "length"})
        .Method("GetBuffer", [](const StreamBuffer& b) { return b.GetBuffer(); })
        .Method("ClearBuffer", &StreamBuffer::ClearBuffer)
        .Method("ResetStream", &StreamBuffer::ResetStream)
        .Method("Dispose", &StreamBuffer::Dispose);
}

void RegisterStreamBufferPool(Registry& r) {
    // Registered as Static and without a constructor: everything is reached through the type
    // itself. The two counts go through getters, so a script reads the current figure each time.
    // GetBuffer has three forms, and the lambdas select the C++ overload that the bare name would
    // leave ambiguous: a size, a whole StreamBuffer, or a range of one.
    r.Add<StreamBufferPool>("CustomDataStruct::StreamBufferPool", TypeKind::Static)
        .ScriptPath("Host.CustomDataStruct.StreamBufferPool")
        .StaticField("BUFFER_POOL_SIZE", [] { return StreamBufferPool::BUFFER_POOL_SIZE; })
        .StaticProperty("streamCount", &StreamBufferPool::streamCount)
        .StaticProperty("bufferCount", &StreamBufferPool::bufferCount)
        .StaticMethod("GetStream", &StreamBufferPool::GetStream, {"expectedSize", "canWrite", "canRead"})
        .StaticMethod("RecycleStream", &StreamBufferPool::RecycleStream, {"stream"})
        .StaticMethod("GetBuffer", [](int expectedSize) { return StreamBufferPool::GetBuffer(expectedSize); },
                      {"expectedSize"})
        .StaticMethod("GetBuffer",
                      [](const StreamBuffer& b) { return StreamBufferPool::GetBuffer(b); }, {"streamBuffer"})
        .StaticMethod("GetBuffer",
                      [](const StreamBuffer& b, int start, int length) {
                          // `start` and `length` are both ints, so swapping them here would still
                          // compile; the order must match the name list below.
                          return StreamBufferPool::GetBuffer(b, start, length);
                      },
                      {"streamBuffer", "start", "length"})
        // nil in, nil out.
        .StaticMethod("DeepCopy",
                      [](const std::optional<Bytes>& bytes) -> std::optional<Bytes> {
                          // Checked first because dereferencing an empty optional is undefined. An
                          // empty array is not nil and goes on to DeepCopy.
                          if (!bytes) return std::nullopt;
                          return StreamBufferPool::DeepCopy(*bytes);
                      },
                      {"bytes"})
        // A script hands over a copy (its string stays its own); nil does nothing.
        .StaticMethod("RecycleBuffer",
                      [](std::optional<Bytes> buffer) {
                          // Moves the array into the call, so the pool receives the copy made for
                          // this call rather than yet another one. An empty array is still passed
                          // on; only nil is skipped.
                          if (buffer) StreamBufferPool::RecycleBuffer(std::move(*buffer));
                      },
                      {"buffer"});
}

}  // namespace

// Call this before scripts use any of these types. Repeated calls with the same registry are
// harmless, because BeginModule guards the whole group and not each type.
void RegisterByteBufferTypes(Registry& registry) {
    // A false result means the module is already registered; going on would add every type a
    // second time.
    if (!registry.BeginModule("net.buffers")) return;
    RegisterStreams(registry);
    RegisterByteBuffer(registry);
    RegisterStreamBuffer(registry);
    RegisterStreamBufferPool(registry);
}
