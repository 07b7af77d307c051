#include "engine/web/BodyBuffers.h"

#include <utility>

namespace Engine {
namespace {
constexpr std::size_t kSmallest = 4096;  // smaller buffers are not worth keeping
}  // namespace

std::string BodyBuffers::Take(std::size_t size) {
    std::string buffer;
    {
        std::lock_guard lock(mutex_);
        std::size_t best = kept_.size();
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const std::size_t capacity = kept_[i].capacity();
            if (capacity < size || capacity / 2 > size) continue;
            if (best == kept_.size() || capacity < kept_[best].capacity()) best = i;
        }
        if (best != kept_.size()) {
            buffer = std::move(kept_[best]);
            kept_[best] = std::move(kept_.back());
            kept_.pop_back();
            keptBytes_ -= buffer.capacity();
        }
    }
    buffer.reserve(size);  // a new buffer is allocated outside the lock
    return buffer;
}

void BodyBuffers::Give(std::string&& buffer) noexcept {
    const std::size_t capacity = buffer.capacity();
    if (capacity < kSmallest || capacity > maxBytes_ / 4) return;  // the caller's string frees it
    std::lock_guard lock(mutex_);
    if (keptBytes_ + capacity > maxBytes_) return;
    try {
        kept_.push_back(std::move(buffer));
        kept_.back().clear();
        keptBytes_ += capacity;
    } catch (...) {
        // No room to keep it: the caller's string frees it.
    }
}

}  // namespace Engine
