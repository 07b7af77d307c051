#include "net/VbSemaphore.h"

namespace Networks {

void VbSemaphore::WaitResource(int count) {
    std::unique_lock lock(mResourceObj);
    mAvailable.wait(lock, [&] { return mResource >= count; });
    mResource -= count;
}

void VbSemaphore::ProduceResrouce(int count) {
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    // All waiters re-test: one waiting for a larger count must not swallow the wake-up
    // that a smaller request could use.
    mAvailable.notify_all();
}

}  // namespace Networks
