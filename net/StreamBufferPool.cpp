#include "net/StreamBufferPool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <utility>

#include "engine/core/Errors.h"

namespace CustomDataStruct {

namespace {

constexpr const char* kBadSize = "expectedSize must > 0!";

// The two pools, each with its own lock. The counters change only under their lock,
// together with the queues; they are atomic because RecycleBuffer reads bufferCount
// before taking the lock.
struct StreamPool {
    std::mutex lock;
    std::map<int, std::queue<std::shared_ptr<StreamBuffer>>> streamPool;
    std::atomic<int> streamCount{0};
};

struct BufferPool {
    std::mutex lock;
    std::map<int, std::queue<std::vector<std::uint8_t>>> bufferPool;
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
            taken = std::move(queue.front());
            queue.pop();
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
    pool.streamCount.fetch_add(1);
    queue.push(std::move(stream));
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
            taken = std::move(queue.front());
            queue.pop();
            found = true;
        }
    }
    if (!found) taken.assign(static_cast<std::size_t>(expectedSize), 0);
    return taken;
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
    std::lock_guard guard(pool.lock);
    auto& queue = pool.bufferPool[static_cast<int>(array.size())];
    std::fill(array.begin(), array.end(), std::uint8_t{0});
    pool.bufferCount.fetch_add(1);
    queue.push(std::move(array));
}

int StreamBufferPool::streamCount() noexcept { return Streams().streamCount.load(); }

int StreamBufferPool::bufferCount() noexcept { return Buffers().bufferCount.load(); }

}  // namespace CustomDataStruct
