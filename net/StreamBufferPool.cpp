#include "net/StreamBufferPool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>  // std::lock_guard
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Errors.h"

namespace CustomDataStruct {

namespace {

constexpr const char* kBadSize = "expectedSize must > 0!";

// A first-in first-out queue over a vector used as a ring. It grows by doubling and never
// shrinks, so once a size's queue has held its peak number of idle entries, taking and
// returning allocate nothing (a deque frees and allocates blocks as it cycles).
template <class T>
class RingQueue {
public:
    bool empty() const noexcept { return count_ == 0; }

    void push(T value) {
        if (count_ == slots_.size()) Grow();
        slots_[(head_ + count_) % slots_.size()] = std::move(value);
        ++count_;
    }

    /// The oldest entry; the queue must not be empty.
    T pop() noexcept {
        T value = std::move(slots_[head_]);
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return value;
    }

private:
    void Grow() {
        std::vector<T> grown(slots_.empty() ? 8 : slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// The pools' lock. The receive thread takes arrays while the main and send threads return
// them, each holding the lock for a few dozen nanoseconds; a std::mutex that finds the
// lock taken sleeps in the kernel at once, and then the wake-up costs more than the wait.
// This lock spins for a short while first and sleeps (atomic wait) only when the holder
// is slow, e.g. preempted. Uncontended it is one exchange to take and one to release.
class PoolLock {
public:
    void lock() noexcept {
        for (int spin = 0; spin < kSpins; ++spin) {
            int expected = kFree;
            if (state_.load(std::memory_order_relaxed) == kFree &&
                state_.compare_exchange_weak(expected, kLocked, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
        }
        // Slow path: announce a sleeper, so that unlock wakes one.
        while (state_.exchange(kContended, std::memory_order_acquire) != kFree)
            state_.wait(kContended, std::memory_order_relaxed);
    }

    void unlock() noexcept {
        if (state_.exchange(kFree, std::memory_order_release) == kContended) state_.notify_one();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kLocked = 1;
    static constexpr int kContended = 2;  // locked, and a thread may be sleeping on it
    static constexpr int kSpins = 2000;
    std::atomic<int> state_{kFree};
};

// The two pools, each with its own lock. The counters change only under their lock,
// together with the queues; they are atomic because RecycleBuffer reads bufferCount
// before taking the lock. A queue is created (one map node) the first time its size is
// named and stays for the life of the process.
struct StreamPool {
    PoolLock lock;
    std::unordered_map<int, RingQueue<std::shared_ptr<StreamBuffer>>> streamPool;
    std::atomic<int> streamCount{0};
};

struct BufferPool {
    PoolLock lock;
    std::unordered_map<int, RingQueue<std::vector<std::uint8_t>>> bufferPool;
    std::atomic<int> bufferCount{0};
};

StreamPool& Streams() {
    static StreamPool pool;
    return pool;
}

BufferPool& Buffers() {
    static BufferPool pool;
    return pool;
}

}  // namespace

std::shared_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite, bool canRead) {
    if (expectedSize < 1) throw Engine::ArgumentError(kBadSize);
    StreamPool& pool = Streams();
    std::shared_ptr<StreamBuffer> taken;
    {
        std::lock_guard guard(pool.lock);
        auto& queue = pool.streamPool[expectedSize];
        if (!queue.empty()) {
            pool.streamCount.fetch_sub(1);
            taken = queue.pop();
            taken->SetOperate(canWrite, canRead);
        }
    }
    if (!taken) taken = std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
    return taken;
}

void StreamBufferPool::RecycleStream(std::shared_ptr<StreamBuffer> stream) {
    if (!stream || stream->size() == 0) return;
    StreamPool& pool = Streams();
    std::lock_guard guard(pool.lock);
    auto& queue = pool.streamPool[stream->size()];
    stream->ClearBuffer();
    stream->ResetStream();
    queue.push(std::move(stream));  // may grow the ring: counted only once queued
    pool.streamCount.fetch_add(1);
}

std::vector<std::uint8_t> StreamBufferPool::GetBuffer(int expectedSize) {
    if (expectedSize < 1) throw Engine::ArgumentError(kBadSize);
    BufferPool& pool = Buffers();
    std::vector<std::uint8_t> taken;
    bool found = false;
    {
        std::lock_guard guard(pool.lock);
        auto& queue = pool.bufferPool[expectedSize];
        if (!queue.empty()) {
            pool.bufferCount.fetch_sub(1);
            taken = queue.pop();
            found = true;
        }
    }
    if (!found) taken.assign(static_cast<std::size_t>(expectedSize), 0);
    return taken;
}

void StreamBufferPool::GetBuffers(std::span<const int> sizes, std::vector<std::vector<std::uint8_t>>& out) {
    if (std::any_of(sizes.begin(), sizes.end(), [](int size) { return size < 1; }))
        throw Engine::ArgumentError(kBadSize);
    const std::size_t first = out.size();
    out.resize(first + sizes.size());
    const std::span<std::vector<std::uint8_t>> taken(out.data() + first, sizes.size());
    BufferPool& pool = Buffers();
    {
        std::lock_guard guard(pool.lock);
        // Packets of one read often share a size: the last queue is reused without a lookup
        // (references to map elements stay valid when the map grows).
        int lastSize = 0;
        RingQueue<std::vector<std::uint8_t>>* queue = nullptr;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] != lastSize) {
                lastSize = sizes[i];
                queue = &pool.bufferPool[lastSize];
            }
            if (!queue->empty()) {
                pool.bufferCount.fetch_sub(1);
                taken[i] = queue->pop();
            }
        }
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (taken[i].empty()) taken[i].assign(static_cast<std::size_t>(sizes[i]), 0);
}

std::vector<std::uint8_t> StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer) {
    std::vector<std::uint8_t> bytes = GetBuffer(streamBuffer.size());
    streamBuffer.CopyTo(bytes, 0, 0, streamBuffer.size());
    return bytes;
}

std::vector<std::uint8_t> StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer, int start, int length) {
    if (length < 1) throw Engine::ArgumentError(kBadSize);
    // Check the range before taking an array, so that a bad range loses none.
    if (start < 0 || static_cast<std::int64_t>(start) + length > streamBuffer.size())
        throw Engine::ArgumentError("GetBuffer: range " + std::to_string(start) + "+" + std::to_string(length) +
                                    " is outside the stream buffer of " + std::to_string(streamBuffer.size()) +
                                    " bytes");
    std::vector<std::uint8_t> bytes = GetBuffer(length);
    streamBuffer.CopyTo(bytes, start, 0, length);
    return bytes;
}

std::vector<std::uint8_t> StreamBufferPool::DeepCopy(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw Engine::ArgumentError("DeepCopy: array too large for the pool");
    std::vector<std::uint8_t> copy = GetBuffer(static_cast<int>(bytes.size()));
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
}

void StreamBufferPool::RecycleBuffer(std::vector<std::uint8_t>&& buffer) {
    std::vector<std::uint8_t> array = std::move(buffer);  // consumed whatever happens next
    if (array.empty()) return;
    BufferPool& pool = Buffers();
    // Read without the lock: concurrent returns may each pass this test.
    if (pool.bufferCount.load() > BUFFER_POOL_SIZE) return;
    if (array.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    // The array is still the caller's alone: it is cleared before the lock is taken, which
    // keeps the time the receive thread may wait for the lock short.
    std::fill(array.begin(), array.end(), std::uint8_t{0});
    std::lock_guard guard(pool.lock);
    auto& queue = pool.bufferPool[static_cast<int>(array.size())];
    queue.push(std::move(array));
    pool.bufferCount.fetch_add(1);
}

void StreamBufferPool::RecycleBuffers(std::span<std::vector<std::uint8_t>> buffers) {
    BufferPool& pool = Buffers();
    // The same unlocked test as RecycleBuffer, for the whole batch at once.
    if (pool.bufferCount.load() <= BUFFER_POOL_SIZE) {
        for (std::vector<std::uint8_t>& array : buffers) std::fill(array.begin(), array.end(), std::uint8_t{0});
        std::lock_guard guard(pool.lock);
        int lastSize = 0;
        RingQueue<std::vector<std::uint8_t>>* queue = nullptr;
        for (std::vector<std::uint8_t>& array : buffers) {
            if (array.empty() || array.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) continue;
            if (pool.bufferCount.load() > BUFFER_POOL_SIZE) break;
            if (static_cast<int>(array.size()) != lastSize) {
                lastSize = static_cast<int>(array.size());
                queue = &pool.bufferPool[lastSize];
            }
            queue->push(std::move(array));
            pool.bufferCount.fetch_add(1);
        }
    }
    // Dropped arrays are freed here, outside the lock.
    for (std::vector<std::uint8_t>& array : buffers) std::vector<std::uint8_t>().swap(array);
}

int StreamBufferPool::streamCount() noexcept { return Streams().streamCount.load(); }

int StreamBufferPool::bufferCount() noexcept { return Buffers().bufferCount.load(); }

}  // namespace CustomDataStruct
