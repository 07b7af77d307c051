#pragma once
// A fixed-size byte array with a lazily created stream, reader and writer over all of
// it. The socket receive thread keeps its receive bytes in one; the pool
// (StreamBufferPool) hands them out by exact size.
//
//   auto buf = StreamBufferPool::GetStream(5120, true, true);
//   std::vector<std::uint8_t>& bytes = buf->GetBuffer();    // the storage itself
//   buf->CopyFrom(bytes, start, 0, tail);                    // overlapping move to the front
//   std::vector<std::uint8_t> body = buf->ToArray(6, n);     // pooled copy of n bytes
//   StreamBufferPool::RecycleStream(std::move(buf));
//
// The size never changes. The stream is created on first use of memStream(), of
// binaryReader() or binaryWriter(); it is writable, of fixed capacity, and reads and
// writes the storage directly. canWrite/canRead gate the writer and the reader; they
// may be changed later (SetOperate) and a reader or writer made earlier stays attached.
//
// Failures raise Engine::ArgumentError with exactly these messages:
//   "expectedSize must > 0!"                            size below 1 in the constructor
//   "bufferSize must > 0 when can not write"            SetOperate(false, ...) on an empty buffer
//   "The stream buffer can not read and can not write!" memStream() with both flags false
//   "The stream buffer can not read!"                   binaryReader() without canRead
//   "The stream buffer can not write!"                  binaryWriter() without canWrite
// The copy operations raise Engine::ArgumentError on a negative offset or length or a
// range past the end of either array. Position()/SetPosition() before the stream exists
// raise Orvane::IO::MissingObjectError; use after Dispose raises
// Orvane::IO::ObjectDisposedError.
//
// Not thread-safe: one thread at a time (the pool hands a buffer to one taker).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/MemoryStream.h"
#include "net/StreamErrors.h"

namespace CustomDataStruct {

class StreamBuffer : public std::enable_shared_from_this<StreamBuffer> {
public:
    /// `bufferSize` zero-filled bytes; then SetOperate(canWrite, canRead).
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);
    ~StreamBuffer();

    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void SetOperate(bool canWrite, bool canRead);
    bool canWrite() const noexcept { return canWrite_; }
    bool canRead() const noexcept { return canRead_; }

    /// The stream over the whole buffer, created on first use.
    Orvane::IO::MemoryStream& memStream();
    /// The reader over memStream(), created on first use.
    Orvane::IO::BinaryReader& binaryReader();
    /// The writer over memStream(), created on first use.
    Orvane::IO::BinaryWriter& binaryWriter();
    /// Length of the storage (0 once disposed).
    int size() const noexcept { return static_cast<int>(mBuffer.size()); }

    /// Copies `length` bytes of `src` from `srcOffset` into the buffer at `dstOffest`.
    /// `src` may be the buffer itself; overlapping ranges copy as if through a temporary.
    void CopyFrom(std::span<const std::uint8_t> src, int srcOffset, int dstOffest, int length);
    /// Copies `length` bytes of the buffer from `srcOffset` into `dst` at `dstOffest`.
    void CopyTo(std::span<std::uint8_t> dst, int srcOffset, int dstOffest, int length) const;

    /// Position of the stream, which must exist already.
    std::int64_t Position() const;
    void SetPosition(std::int64_t offset);

    /// A pooled array of size() bytes holding a copy of the whole buffer.
    std::vector<std::uint8_t> ToArray() const;
    /// A pooled array of `length` bytes holding the bytes that begin at `start`.
    std::vector<std::uint8_t> ToArray(int start, int length) const;
    /// The storage itself (no copy). Its size must not be changed.
    std::vector<std::uint8_t>& GetBuffer() noexcept { return mBuffer; }
    const std::vector<std::uint8_t>& GetBuffer() const noexcept { return mBuffer; }

    /// Sets every byte to 0.
    void ClearBuffer() noexcept;
    /// Moves the stream (creating it if needed) to position 0.
    void ResetStream();
    /// Drops the storage and closes the stream, reader and writer; the buffer is unusable
    /// afterwards (size() is 0, so the pool no longer takes it; the stream parts and
    /// Position raise ObjectDisposedError).
    void Dispose() noexcept;

private:
    std::vector<std::uint8_t> mBuffer;
    std::unique_ptr<Orvane::IO::MemoryStream> mMemStream;
    std::unique_ptr<Orvane::IO::BinaryReader> mBinaryReader;
    std::unique_ptr<Orvane::IO::BinaryWriter> mBinaryWriter;
    bool canWrite_ = false;
    bool canRead_ = false;
    bool disposed_ = false;
};

}  // namespace CustomDataStruct
