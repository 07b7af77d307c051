/*
 * Runs coroutines across frames: Start resumes a task up to its first wait, and ResumeReady later
 * tests each stored wait and resumes those that are over. The promise and the scheduler work
 * together, as each co_await records its condition in the promise, where IsReady reads it. Task
 * code can start or stop tasks at almost any point, so loops go by index, entries live on the
 * heap, and a frame is detached from its entry before it is destroyed. Ended entries stay in the
 * list until Sweep or StopEverything removes them.
 */
#include "engine/tasks/TaskScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Time.h"

namespace Engine {

struct TaskScheduler::Entry {
    // Null once the frame has been destroyed, which the loops below take as "skip this entry".
    Task::Handle coro;
    Ref<Behaviour> owner;
    // Compared as an address and not dereferenced, so it still identifies the entry after the
    // behaviour is gone.
    const Behaviour* ownerKey;
    // Shared with the handles, so they can still report the outcome after the entry has been
    // removed.
    std::shared_ptr<TaskHandle::State> state;
    // True while the coroutine is on the call stack. Finish must not destroy the frame then.
    bool running = false;
};

TaskScheduler::TaskScheduler(const FrameClock& clock) : clock_(clock) {}

TaskScheduler::~TaskScheduler() { StopEverything(); }

// ---- promise side ---------------------------------------------------------------------------

namespace detail {

// The condition is stored in the promise, and the `false` returned makes co_await suspend. The
// frame number lets IsReady hold the task back until a later frame.
TaskPromise::Awaiter TaskPromise::Suspend(decltype(WaitCondition::what) what) {
    wait.what = std::move(what);
    wait.suspendedFrame = scheduler ? scheduler->clock().frameCount : 0;
    return {false};
}

TaskPromise::Awaiter TaskPromise::await_transform(WaitForSeconds w) {
    // A wait of 0.5 s begun at time 5.0 is over at 5.5. The end is fixed here, so frame lengths do
    // not add error.
    const double now = scheduler ? scheduler->clock().time : 0.0;
    return Suspend(WaitCondition::Seconds{now + w.seconds, false});
}

TaskPromise::Awaiter TaskPromise::await_transform(WaitForSecondsRealtime w) {
    const double now = scheduler ? scheduler->clock().unscaledTime : 0.0;
    return Suspend(WaitCondition::Seconds{now + w.seconds, true});
}

TaskPromise::Awaiter TaskPromise::await_transform(Task&& child) {
    if (scheduler == nullptr || owner == nullptr || !child.IsValid()) return {true};
    // The child runs to its first wait inside the parent's co_await. If it ends there, the parent
    // goes on without suspending. Otherwise the predicate's copy of the handle keeps the child's
    // state readable after its entry is swept.
    TaskHandle handle = scheduler->Start(*owner, std::move(child));
    if (handle.IsDone()) return {true};
    return Suspend(WaitCondition::Predicate{[handle] { return handle.IsDone(); }});
}

}  // namespace detail

// ---- scheduler --------------------------------------------------------------------------------

TaskHandle TaskScheduler::Start(Behaviour& owner, Task task) {
    auto state = std::make_shared<TaskHandle::State>();
    Task::Handle coro = task.Release();
    if (!coro) {
        state->done = true;
        return TaskHandle(state);
    }
    // Both must be set before the first resume, because the awaits in the task body read them for
    // the clock and for starting children.
    coro.promise().scheduler = this;
    coro.promise().owner = &owner;
    entries_.push_back(std::make_unique<Entry>(Entry{coro, Ref<Behaviour>(&owner), &owner, state}));
    // The pointer stays good while the task starts others: entries_ may reallocate, but that moves
    // only the unique_ptrs, not the entries.
    Entry* entry = entries_.back().get();
    Resume(*entry);
    return TaskHandle(state);
}

void TaskScheduler::Resume(Entry& entry) {
    entry.running = true;
    entry.coro.resume();
    entry.running = false;
    if (entry.state->done) {  // stopped while running: free it now that it has suspended
        Finish(entry, true);
        return;
    }
    // Suspended at a wait, so the entry stays for ResumeReady.
    if (!entry.coro.done()) return;
    // The promise caught the exception when it left the task body. It is rethrown here only to
    // reach its type and message for the log.
    if (entry.coro.promise().error) {
        entry.state->failed = true;
        const Behaviour* owner = entry.owner.Get();
        try {
            std::rethrow_exception(entry.coro.promise().error);
        } catch (const std::exception& e) {
            LogEscapedException(owner ? "task of " + owner->ToString() : std::string("task"), e);
        } catch (...) {
            LogEscapedUnknown(owner ? "task of " + owner->ToString() : std::string("task"));
        }
    }
    Finish(entry, false);
}

void TaskScheduler::Finish(Entry& entry, bool stopped) {
    (void)stopped;
    entry.state->done = true;
    if (entry.coro && !entry.running) {
        // The entry gives up the frame first, so a stop call made by one of the frame's
        // destructors finds no coroutine and cannot destroy it twice.
        Task::Handle coro = std::exchange(entry.coro, {});
        coro.destroy();  // may run destructors that start or stop other tasks
    }
}

void TaskScheduler::Stop(const TaskHandle& handle) {
    if (!handle.IsValid()) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.state == handle.state() && e.coro) {
            // A task that stops itself is only marked here, since its frame is still executing.
            // Resume frees it once it has suspended.
            e.state->stopped = !e.state->done;
            e.state->done = true;
            Finish(e, true);
            return;
        }
    }
}

void TaskScheduler::StopAll(const Behaviour& owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.ownerKey != &owner || !e.coro) continue;
        e.state->stopped = !e.state->done;
        e.state->done = true;
        Finish(e, true);
    }
}

void TaskScheduler::StopEverything() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.coro) continue;
        e.state->stopped = !e.state->done;
        e.state->done = true;
        e.running = false;
        Finish(e, true);
    }
    entries_.clear();
}

bool TaskScheduler::IsReady(Entry& entry) {
    const detail::WaitCondition& wait = entry.coro.promise().wait;
    // A task suspended in frame 10 is ready in frame 11 at the earliest, even for a zero-second
    // wait or a predicate that already holds.
    if (clock_.frameCount <= wait.suspendedFrame) return false;
    // The tolerance lets a wait end in a frame whose time falls short of the target by no more
    // than rounding.
    if (const auto* s = std::get_if<detail::WaitCondition::Seconds>(&wait.what))
        return (s->realtime ? clock_.unscaledTime : clock_.time) + kTimeTolerance >= s->until;
    if (const auto* p = std::get_if<detail::WaitCondition::Predicate>(&wait.what)) return p->ready();
    return true;
}

void TaskScheduler::ResumeReady() {
    // Passes repeat while tasks move on, so a task waiting for a child that ended in this
    // phase continues in the same frame. Every wait lasts past the frame it began in, so
    // no task resumes twice in one frame and tasks started meanwhile wait for a later one.
    bool progressed = true;
    while (progressed) {
        progressed = false;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = *entries_[i];
            if (!e.coro || e.state->done) continue;
            Behaviour* owner = e.owner.Get();
            if (owner == nullptr || owner->IsDestroyRequested()) {
                e.state->stopped = true;
                Finish(e, true);
                continue;
            }
            bool ready = false;
            // The predicate is the task's own code, so it runs guarded. When the guard reports
            // failure, this task ends as failed and the loop carries on with the others.
            if (!GuardedCall("task wait", *owner, [&] { ready = IsReady(e); })) {
                e.state->failed = true;
                Finish(e, true);
                continue;
            }
            if (ready) {
                Resume(e);
                progressed = true;
            }
        }
    }
    Sweep();
}

void TaskScheduler::Sweep() {
    // Ended entries leave entries_ before any frame is destroyed, because a destructor may start
    // or stop tasks and so change the list. The partition is stable, which keeps the remaining
    // tasks resuming in the order they were started.
    std::vector<std::unique_ptr<Entry>> finished;
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const std::unique_ptr<Entry>& e) { return e->coro && !e->state->done; });
    std::move(it, entries_.end(), std::back_inserter(finished));
    entries_.erase(it, entries_.end());
    for (auto& e : finished) {
        if (e->coro) {
            Task::Handle coro = std::exchange(e->coro, {});
            coro.destroy();
        }
    }
}

std::size_t TaskScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        // Leaves out a task that was stopped but whose frame is not yet freed.
        return e->coro && !e->state->done;
    }));
}

std::size_t TaskScheduler::RunningCount(const Behaviour& owner) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->coro && !e->state->done && e->ownerKey == &owner;
    }));
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterTaskTypes(Registry& r) {
    // A Task is carried (boxed) when a task method is called by name; scripts use their own
    // coroutines and wait with WaitForSeconds.
    r.Add<Task>("Engine::Task", TypeKind::Struct);
    r.Add<TaskHandle>("Engine::TaskHandle", TypeKind::Struct)
        .ScriptPath("Host.Engine.TaskHandle")
        .Method("IsDone", &TaskHandle::IsDone);
    r.Add<WaitForSeconds>("Engine::WaitForSeconds", TypeKind::Struct)
        .ScriptPath("Host.Engine.WaitForSeconds")
        .Constructor<float>({"seconds"})
        .Field("seconds", &WaitForSeconds::seconds);
}

}  // namespace Engine
