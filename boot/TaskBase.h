#pragma once
// Base of the host's waitable tasks: a frame-stepped task can `co_await` one (anything
// with IsDone() is awaitable), and scripts that step one by hand use the enumerator
// members: MoveNext() is true while the task is still running.

namespace Orvane {

class TaskBase {
public:
    virtual ~TaskBase() = default;
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    /// True while the task is not done.
    bool MoveNext() const { return !IsDone(); }
    /// Always none.
    const void* Current() const noexcept { return nullptr; }
    /// Does nothing.
    void Reset() noexcept {}

    /// One step; true while the task needs another.
    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;

protected:
    TaskBase() = default;
};

}  // namespace Orvane
