/*
 * Keeps a flat list of delayed calls and runs those whose time has come. Schedule appends an
 * entry, the cancel methods only flag entries, and RunDue alone erases them, once its pass is
 * over. That keeps its indices valid while a running call schedules or cancels others.
 */
#include "engine/tasks/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Time.h"

namespace Engine {

void InvokeScheduler::Schedule(Behaviour& owner, std::string name, std::function<void()> call, float delay,
                               float repeatRate) {
    // A negative delay counts as zero, so the call is due at the current time.
    entries_.push_back(Entry{Ref<Behaviour>(&owner), &owner, std::move(name), std::move(call),
                             clock_.time + std::max(0.0f, delay), repeatRate, false, clock_.frameCount});
}

void InvokeScheduler::Cancel(const Behaviour& owner, std::string_view name) {
    for (auto& e : entries_)
        if (e.ownerKey == &owner && e.name == name) e.cancelled = true;
}

void InvokeScheduler::CancelAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.ownerKey == &owner) e.cancelled = true;
}

bool InvokeScheduler::IsScheduled(const Behaviour& owner) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.ownerKey == &owner && !e.cancelled && e.owner; });
}

bool InvokeScheduler::IsScheduled(const Behaviour& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.ownerKey == &owner && !e.cancelled && e.owner && e.name == name;
    });
}

void InvokeScheduler::RunDue() {
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Index access: calls may schedule more (appended, not run this pass).
        if (entries_[i].cancelled || entries_[i].due > clock_.time + kTimeTolerance) continue;
        Behaviour* owner = entries_[i].owner.Get();
        if (owner == nullptr || owner->IsDestroyRequested()) {
            entries_[i].cancelled = true;
            continue;
        }
        // Scheduling from inside the call may also reallocate entries_, which would move the
        // function while it runs.
        std::function<void()> call = entries_[i].call;  // the entry may be cancelled by the call
        // The next time builds on the last due time, not on the clock, so lateness does not add
        // up: due 2.0 at rate 0.5, run at 2.1, is next due at 2.5.
        if (entries_[i].repeatRate > 0.0f) entries_[i].due += entries_[i].repeatRate;
        else entries_[i].cancelled = true;
        GuardedCall("Invoke", *owner, [&] { call(); });
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled || !e.owner; });
}

}  // namespace Engine
