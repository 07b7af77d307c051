#pragma once
// A handler field that one thread sets while others read it.
//
//   HandlerSlot<std::function<void(int)>> onDone;
//   onDone = [](int v) { ... };          // main thread
//   if (auto h = onDone.Get()) h(1);     // any thread: a copy, called outside the lock
//
// Every read returns a copy made under the slot's lock, so a reader never sees a handler
// half-assigned and never calls one while another thread replaces it. A replaced
// handler is released by the thread that replaced it, after the lock is let go.
// Version() changes with every assignment, so a caller that keeps a copy across many
// calls can tell cheaply when to take a fresh one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Networks {

template <class F>
class HandlerSlot {
public:
    HandlerSlot() = default;
    HandlerSlot(const HandlerSlot&) = delete;
    HandlerSlot& operator=(const HandlerSlot&) = delete;

    HandlerSlot& operator=(F handler) {
        Set(std::move(handler));
        return *this;
    }

    void Set(F handler) {
        {
            std::lock_guard guard(mutex_);
            std::swap(handler_, handler);
            version_.fetch_add(1, std::memory_order_release);
        }
        // `handler` now holds the old one and is released here, outside the lock.
    }

    /// A copy of the current handler (empty when none is set).
    F Get() const {
        std::lock_guard guard(mutex_);
        return handler_;
    }

    explicit operator bool() const {
        std::lock_guard guard(mutex_);
        return static_cast<bool>(handler_);
    }

    std::uint64_t Version() const noexcept { return version_.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex_;
    F handler_;
    std::atomic<std::uint64_t> version_{0};
};

}  // namespace Networks
