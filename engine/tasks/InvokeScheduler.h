#pragma once
// Delayed and repeated calls on behaviours (Invoke / InvokeRepeating), due in scaled
// time and run in the frame loop's invocation phase. An invocation ends with its
// behaviour, or when cancelled.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace Engine {

class Behaviour;
struct FrameClock;

class InvokeScheduler {
public:
    explicit InvokeScheduler(const FrameClock& clock) : clock_(clock) {}

    /// Calls `call` after `delay` seconds, then every `repeatRate` seconds when > 0.
    void Schedule(Behaviour& owner, std::string name, std::function<void()> call, float delay, float repeatRate);
    void Cancel(const Behaviour& owner, std::string_view name);
    void CancelAll(const Behaviour& owner);
    bool IsScheduled(const Behaviour& owner) const;
    bool IsScheduled(const Behaviour& owner, std::string_view name) const;

    /// Runs every invocation that is due (ones scheduled meanwhile wait for a later frame).
    void RunDue();

private:
    struct Entry {
        Ref<Behaviour> owner;
        const Behaviour* ownerKey;
        std::string name;
        std::function<void()> call;
        double due;
        float repeatRate;
        bool cancelled = false;
        unsigned long long scheduledFrame;
    };
    const FrameClock& clock_;
    std::vector<Entry> entries_;
};

}  // namespace Engine
