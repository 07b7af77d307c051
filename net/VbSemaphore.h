#pragma once
// A counting semaphore between the main thread and the send thread.
//
//   VbSemaphore s;
//   s.ProduceResrouce();   // main thread: one more unit, wakes the waiter
//   s.WaitResource();      // send thread: blocks until a unit is there, takes it
//
// The count starts at 0. The count and its test live under one lock, and a waiter
// sleeps on a condition of that lock, so a unit produced between a waiter's test and
// its sleep still releases it: no wake-up is lost.
#include <condition_variable>
#include <mutex>

namespace Networks {

class VbSemaphore {
public:
    VbSemaphore() = default;
    VbSemaphore(const VbSemaphore&) = delete;
    VbSemaphore& operator=(const VbSemaphore&) = delete;

    /// Blocks until the count is at least `count`, then subtracts `count`.
    void WaitResource(int count = 1);
    /// Adds `count` and wakes the waiters.
    void ProduceResrouce(int count = 1);

private:
    int mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable mAvailable;
};

}  // namespace Networks
