#pragma once
// The process-wide pool of StreamBuffers and of plain byte arrays, both keyed by exact
// size, so that per-packet arrays are reused instead of allocated. Packet bodies handed
// to scripts come from here and go back after delivery.
//
//   std::vector<std::uint8_t> body = StreamBufferPool::GetBuffer(n);   // exactly n bytes
//   ...
//   StreamBufferPool::RecycleBuffer(std::move(body));                 // zero-filled, queued
//
// Keying and order: an array of 37 bytes only serves a later request for 37 bytes;
// each size's queue is first-in first-out. Returned arrays and stream buffers are
// zero-filled (stream buffers also rewound) before they are queued, so a reused one
// never shows earlier bytes. The pool never frees or shrinks.
//
// Limits: stream buffers are unlimited. RecycleBuffer drops the array instead of
// queueing it when bufferCount() is already above BUFFER_POOL_SIZE; that test reads the
// counter before taking the lock, so concurrent returns may leave a few more than 501.
//
// Ownership: whatever a Get returns belongs to the taker until it is handed back; after
// RecycleBuffer/RecycleStream the caller must not touch it again. The pool does not
// detect an array returned twice or while still in use: callers return each once.
//
// Threads: every operation may be called from any thread. Each pool has one lock, held
// only for its map and queue update plus the clearing or flag setting named above (a
// returned array is zero-filled before the lock is taken); no operation holds both. The
// batch forms take the lock once per call instead of once per array. Sizes below 1 raise Engine::ArgumentError
// "expectedSize must > 0!".
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/StreamBuffer.h"

namespace CustomDataStruct {

class StreamBufferPool {
public:
    /// Limit on idle pooled byte arrays (see RecycleBuffer).
    static constexpr int BUFFER_POOL_SIZE = 500;

    StreamBufferPool() = delete;

    /// The oldest idle stream buffer of exactly `expectedSize` bytes with the given flags,
    /// or a new one.
    static std::shared_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    /// Clears and rewinds `stream` and queues it; nothing for null or a size-0 (disposed)
    /// buffer.
    static void RecycleStream(std::shared_ptr<StreamBuffer> stream);

    /// The oldest idle array of exactly `expectedSize` bytes (zero-filled), or a new
    /// zero-filled one.
    static std::vector<std::uint8_t> GetBuffer(int expectedSize);
    /// GetBuffer(streamBuffer.size()) holding a copy of the whole buffer.
    static std::vector<std::uint8_t> GetBuffer(const StreamBuffer& streamBuffer);
    /// GetBuffer(length) holding the `length` bytes of `streamBuffer` from `start`
    /// (Engine::ArgumentError for a range outside the buffer; nothing is taken then).
    static std::vector<std::uint8_t> GetBuffer(const StreamBuffer& streamBuffer, int start, int length);
    /// Appends to `out` one array per entry of `sizes`, each as GetBuffer(size) would give
    /// it, taking the lock once for all (Engine::ArgumentError before anything is taken
    /// when a size is below 1). For a thread that cuts many packets at a time.
    static void GetBuffers(std::span<const int> sizes, std::vector<std::vector<std::uint8_t>>& out);
    /// A new empty array for empty `bytes`, otherwise a pooled array holding a copy.
    static std::vector<std::uint8_t> DeepCopy(std::span<const std::uint8_t> bytes);
    /// Zero-fills `buffer` and queues it, consuming it in every case (an empty array, or
    /// one returned while bufferCount() is above BUFFER_POOL_SIZE, is simply dropped).
    static void RecycleBuffer(std::vector<std::uint8_t>&& buffer);
    /// RecycleBuffer of every array of `buffers`, in order, taking the lock once for all;
    /// every element is left empty. While the lock is held the limit test reads the exact
    /// count, so a batch never takes the pool above BUFFER_POOL_SIZE + 1 idle arrays.
    static void RecycleBuffers(std::span<std::vector<std::uint8_t>> buffers);

    /// Stream buffers currently idle in the pool.
    static int streamCount() noexcept;
    /// Byte arrays currently idle in the pool.
    static int bufferCount() noexcept;
};

}  // namespace CustomDataStruct
