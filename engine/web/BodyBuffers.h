#pragma once
// Response-body buffers handed back by finished requests, for the web worker to fill
// again. The allocator gives freed memory at the top of its heap straight back to the
// system, so without reuse every download touches fresh pages, and a page fault per 4 KB
// is a large part of a fast local download. A few megabytes of kept buffers spare that.
// Thread-safe: requests give buffers back on whichever thread drops them last.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

class BodyBuffers {
public:
    /// Keeps at most `maxBytes` of buffers, none larger than a quarter of that.
    explicit BodyBuffers(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    /// An empty buffer with room for at least `size` bytes: a kept one when one fits
    /// (and is not more than twice as large), else a new one.
    std::string Take(std::size_t size);
    /// Keeps a buffer for later (emptied) while the budget allows; otherwise `buffer` is
    /// left as it was, for the caller to free.
    void Give(std::string&& buffer) noexcept;

private:
    const std::size_t maxBytes_;
    std::mutex mutex_;  // guards the two below
    std::vector<std::string> kept_;
    std::size_t keptBytes_ = 0;
};

}  // namespace Engine
