#pragma once
// Owns the running frame-stepped tasks and resumes them in the task phase of each frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Engine {

struct FrameClock;

class TaskScheduler {
public:
    explicit TaskScheduler(const FrameClock& clock);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Takes `task`, runs it until its first wait and keeps it until it ends.
    TaskHandle Start(Behaviour& owner, Task task);
    /// Ends the task; its coroutine frame is freed at once unless it is the one running.
    void Stop(const TaskHandle& handle);
    void StopAll(const Behaviour& owner);
    void StopEverything();

    /// Resumes every task whose wait is over (tasks started meanwhile wait for a later phase).
    void ResumeReady();

    std::size_t RunningCount() const;
    std::size_t RunningCount(const Behaviour& owner) const;
    const FrameClock& clock() const noexcept { return clock_; }

private:
    struct Entry;
    void Resume(Entry& entry);
    bool IsReady(Entry& entry);
    void Finish(Entry& entry, bool stopped);
    void Sweep();

    const FrameClock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace Engine
