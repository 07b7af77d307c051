/*
 * Hands out image ids from one atomic counter, starting at 2^64 - 1.
 */
#include "engine/render/DrawList.h"

#include <atomic>

namespace Engine {

std::uint64_t NewImageId() noexcept {
    static std::atomic<std::uint64_t> next{~std::uint64_t{0}};
    return next.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace Engine
