#pragma once
// Frame-stepped tasks: C++20 coroutines that run on the main thread across frames.
//
//   Task Blink(Image* img) {
//       for (int i = 0; i < 3; ++i) {
//           img->SetEnabled(!img->enabled());
//           co_await WaitForSeconds{0.2f};
//       }
//   }
//   behaviour->StartTask(Blink(img));
//
// A task runs at once until its first co_await, then the frame loop resumes it in the
// task phase of a later frame, when its wait is over. What a task may wait for:
//   NextFrame{}                    the next frame
//   WaitForSeconds{s}              s seconds of scaled time (Time::time)
//   WaitForSecondsRealtime{s}      s seconds of unscaled time
//   WaitUntil{pred} / WaitWhile{pred}
//   anything with IsDone()         by reference, pointer or shared_ptr (web requests,
//                                  bundle loads, TaskHandle); no wait when already done
//   another Task                   started as a child task on the same behaviour
// Every wait except an already-done one lasts at least until the next frame.
// A task ends when its behaviour's object is deactivated or freed, or when stopped;
// an exception escaping it is logged with its type and message.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace Engine {

class Behaviour;
class TaskScheduler;
class Task;

/// Observes a started task (like an engine coroutine handle). Empty handles are done.
class TaskHandle {
public:
    struct State {
        bool done = false;     // finished, failed or stopped
        bool stopped = false;  // stopped before finishing
        bool failed = false;   // ended by an exception
    };

    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsDone() const noexcept { return !state_ || state_->done; }
    bool WasStopped() const noexcept { return state_ && state_->stopped; }
    bool Failed() const noexcept { return state_ && state_->failed; }
    bool IsValid() const noexcept { return static_cast<bool>(state_); }
    const std::shared_ptr<State>& state() const noexcept { return state_; }

    friend bool operator==(const TaskHandle& a, const TaskHandle& b) noexcept { return a.state_ == b.state_; }

private:
    std::shared_ptr<State> state_;
};

struct NextFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

template <class T>
concept Completable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

namespace detail {

/// What a suspended task waits for; the scheduler tests it each task phase.
struct WaitCondition {
    struct None {};
    struct Seconds {
        double until;
        bool realtime;
    };
    struct Predicate {
        std::function<bool()> ready;
    };
    std::variant<None, Seconds, Predicate> what;
    unsigned long long suspendedFrame = 0;
};

struct TaskPromise {
    WaitCondition wait;
    std::exception_ptr error;
    TaskScheduler* scheduler = nullptr;  // set when started
    Behaviour* owner = nullptr;

    Task get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    /// The awaiter every wait turns into: suspends unless already satisfied.
    struct Awaiter {
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    /// Records the wait condition and suspends.
    Awaiter Suspend(decltype(WaitCondition::what) what);

    Awaiter await_transform(NextFrame) { return Suspend(WaitCondition::None{}); }
    Awaiter await_transform(WaitForSeconds w);
    Awaiter await_transform(WaitForSecondsRealtime w);
    Awaiter await_transform(WaitUntil w) { return Suspend(WaitCondition::Predicate{std::move(w.predicate)}); }
    Awaiter await_transform(WaitWhile w) {
        return Suspend(WaitCondition::Predicate{[p = std::move(w.predicate)] { return !p(); }});
    }
    template <Completable T>
    Awaiter await_transform(const T& op) {
        if (op.IsDone()) return {true};
        return Suspend(WaitCondition::Predicate{[p = &op] { return p->IsDone(); }});
    }
    template <Completable T>
    Awaiter await_transform(const T* op) {
        if (op == nullptr || op->IsDone()) return {true};
        return Suspend(WaitCondition::Predicate{[op] { return op->IsDone(); }});
    }
    template <Completable T>
    Awaiter await_transform(std::shared_ptr<T> op) {
        if (op == nullptr || op->IsDone()) return {true};
        return Suspend(WaitCondition::Predicate{[op] { return op->IsDone(); }});
    }
    /// Starts `child` on the same behaviour and waits for it to end.
    Awaiter await_transform(Task&& child);
};

}  // namespace detail

/// The return type of a frame-stepped task coroutine. Move-only; a Task that is never
/// started is destroyed without running.
class Task {
public:
    using promise_type = detail::TaskPromise;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) noexcept : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const noexcept { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() noexcept { return std::exchange(handle_, {}); }

private:
    void Reset() noexcept {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
inline Task TaskPromise::get_return_object() noexcept { return Task(Task::Handle::from_promise(*this)); }
}  // namespace detail

}  // namespace Engine
