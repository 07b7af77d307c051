/*
 * Implements a byte array of fixed size that can be used directly, by checked copies, or through a
 * stream with a reader and a writer. The stream is made on first demand over the array's own
 * storage, and the reader and writer are made over that stream, so all of them see the same bytes.
 * ToArray goes through StreamBufferPool, which supplies the array and calls back into CopyTo to
 * fill it. Dispose frees the storage and closes whichever parts exist.
 */
#include "net/StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"
#include "net/StreamBufferPool.h"

namespace CustomDataStruct {

using Orvane::IO::BinaryReader;
using Orvane::IO::BinaryWriter;
using Orvane::IO::MemoryStream;

namespace {

/// ArgumentError unless [offset, offset + length) lies inside an array of `size` bytes.
void CheckRange(const char* what, std::size_t size, int offset, int length) {
    // Negatives must be refused before the casts below: offset -1 with length 1 would become 2^64
    // - 1 plus 1, wrap to 0 and pass as a valid range.
    if (offset < 0 || length < 0)
        throw Engine::ArgumentError(std::string(what) + ": negative offset or length (" + std::to_string(offset) +
                                    ", " + std::to_string(length) + ")");
    // The sum is taken in 64 bits, since two large ints could overflow. With a size of 10, 6+4
    // just fits, 6+5 is refused, and 10+0 is a valid empty range.
    if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > size)
        throw Engine::ArgumentError(std::string(what) + ": range " + std::to_string(offset) + "+" +
                                    std::to_string(length) + " is past the end of an array of " + std::to_string(size) +
                                    " bytes");
}

}  // namespace

StreamBuffer::StreamBuffer(int bufferSize, bool canWrite, bool canRead) {
    if (bufferSize < 1) throw Engine::ArgumentError("expectedSize must > 0!");
    mBuffer.assign(static_cast<std::size_t>(bufferSize), 0);
    // Has to follow the allocation, because SetOperate refuses an unwritable buffer that has no
    // storage.
    SetOperate(canWrite, canRead);
}

// Members are destroyed in reverse order of declaration, so the writer and reader go before the
// stream they use, and the stream before the storage.
StreamBuffer::~StreamBuffer() = default;

void StreamBuffer::SetOperate(bool canWrite, bool canRead) {
    // Tested before either flag changes, so a refused call leaves the old settings in force.
    if (!canWrite && mBuffer.empty()) throw Engine::ArgumentError("bufferSize must > 0 when can not write");
    canWrite_ = canWrite;
    canRead_ = canRead;
}

MemoryStream& StreamBuffer::memStream() {
    if (disposed_) throw Orvane::IO::ObjectDisposedError("The stream buffer is disposed");
    if (!canWrite_ && !canRead_) throw Engine::ArgumentError("The stream buffer can not read and can not write!");
    // The span points into mBuffer's storage, so resizing the vector obtained from GetBuffer would
    // leave the stream on freed memory. The stream is writable whatever canWrite_ says; that flag
    // is enforced in binaryWriter().
    if (!mMemStream) mMemStream = std::make_unique<MemoryStream>(std::span<std::uint8_t>(mBuffer), true);
    return *mMemStream;
}

BinaryReader& StreamBuffer::binaryReader() {
    if (disposed_) throw Orvane::IO::ObjectDisposedError("The stream buffer is disposed");
    if (!canRead_) throw Engine::ArgumentError("The stream buffer can not read!");
    if (!mBinaryReader) mBinaryReader = std::make_unique<BinaryReader>(memStream());
    return *mBinaryReader;
}

BinaryWriter& StreamBuffer::binaryWriter() {
    if (disposed_) throw Orvane::IO::ObjectDisposedError("The stream buffer is disposed");
    if (!canWrite_) throw Engine::ArgumentError("The stream buffer can not write!");
    if (!mBinaryWriter) mBinaryWriter = std::make_unique<BinaryWriter>(memStream());
    return *mBinaryWriter;
}

void StreamBuffer::CopyFrom(std::span<const std::uint8_t> src, int srcOffset, int dstOffest, int length) {
    // Both ranges are checked before any byte moves, so a refused copy changes nothing. Moving the
    // last 20 bytes of a 5120-byte buffer to the front checks 5100+20 and then 0+20.
    CheckRange("CopyFrom source", src.size(), srcOffset, length);
    CheckRange("CopyFrom destination", mBuffer.size(), dstOffest, length);
    // memmove: the receive path moves this buffer's own tail to its front.
    if (length > 0) std::memmove(mBuffer.data() + dstOffest, src.data() + srcOffset, static_cast<std::size_t>(length));
}

void StreamBuffer::CopyTo(std::span<std::uint8_t> dst, int srcOffset, int dstOffest, int length) const {
    CheckRange("CopyTo source", mBuffer.size(), srcOffset, length);
    CheckRange("CopyTo destination", dst.size(), dstOffest, length);
    // An empty vector or span may have a null data pointer, which memmove must not be given even
    // for zero bytes.
    if (length > 0) std::memmove(dst.data() + dstOffest, mBuffer.data() + srcOffset, static_cast<std::size_t>(length));
}

std::int64_t StreamBuffer::Position() const {
    if (disposed_) throw Orvane::IO::ObjectDisposedError("The stream buffer is disposed");
    // A position query does not create the stream; ResetStream does, by going through memStream().
    if (!mMemStream) throw Orvane::IO::MissingObjectError("The stream buffer has no stream yet");
    return mMemStream->Position();
}

void StreamBuffer::SetPosition(std::int64_t offset) {
    if (disposed_) throw Orvane::IO::ObjectDisposedError("The stream buffer is disposed");
    if (!mMemStream) throw Orvane::IO::MissingObjectError("The stream buffer has no stream yet");
    mMemStream->SetPosition(offset);
}

// The array comes from the pool and belongs to the caller, who can hand it back with
// RecycleBuffer. After Dispose the size is 0, which the pool refuses with an ArgumentError.
std::vector<std::uint8_t> StreamBuffer::ToArray() const { return StreamBufferPool::GetBuffer(*this); }

std::vector<std::uint8_t> StreamBuffer::ToArray(int start, int length) const {
    return StreamBufferPool::GetBuffer(*this, start, length);
}

// Leaves the stream's position alone, so RecycleStream calls ResetStream as well before it queues
// a buffer.
void StreamBuffer::ClearBuffer() noexcept { std::fill(mBuffer.begin(), mBuffer.end(), std::uint8_t{0}); }

void StreamBuffer::ResetStream() { memStream().SetPosition(0); }

void StreamBuffer::Dispose() noexcept {
    // Swapping with an empty vector releases the memory; clear() would keep the capacity
    // allocated.
    std::vector<std::uint8_t>().swap(mBuffer);
    // The parts are closed rather than destroyed: a script may still hold a handle to one
    // (each handle keeps this buffer alive), and a closed part raises instead of reaching
    // the freed storage. memStream() and the others refuse from now on.
    if (mBinaryReader) mBinaryReader->Close();
    if (mBinaryWriter) mBinaryWriter->Close();
    if (mMemStream) mMemStream->Close();
    disposed_ = true;
}

}  // namespace CustomDataStruct
