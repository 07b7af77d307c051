#pragma once
// The scripts' timer service: one-shot and repeating timers with 20 ms resolution on a
// hierarchical timing wheel.
//
// Four wheels of 256 slots: wheel 0 advances one slot per 20 ms, each higher wheel one
// slot per full turn of the wheel below (slot sizes 20 ms, 5,120 ms, 1,310,720 ms and
// 335,544,320 ms). A timer goes to the lowest wheel whose range exceeds its delay; wheel
// 3's range wraps to 0 in 32 bits, so it takes every longer delay as the fallback. When a
// wheel completes a turn, the next slot of the wheel above is emptied and its timers are
// placed again by their remaining delay (the cascade). The service clock advances only by
// what Tick receives, so timers follow whichever time the caller feeds (the host feeds
// unscaled frame time).
//
// Cost: Add is an append to one slot list, Delete an unlink; each 20 ms step looks at one
// slot of wheel 0 and, once per turn of a wheel, one slot of the wheel above. No timer is
// visited unless it is due or cascading, so a step with nothing due does not depend on how
// many timers are live.
//
// Main thread only. Handlers may call Add, Delete and Init on the same service while it
// runs them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Orvane {

class LuaTimerService {
public:
    /// Runs when the timer is due, with its id; true keeps a repeating timer going.
    using Handler = std::function<bool(int)>;
    /// A one-shot handler, given the timer's id.
    using DelayHandler = std::function<void(int)>;

    static constexpr int kDialScale = 256;
    static constexpr int kWheelCount = 4;
    /// Length of one wheel-0 slot in ms and in seconds.
    static constexpr std::int32_t kJiffiesMsec = 20;
    static constexpr float kJiffiesSec = static_cast<float>(kJiffiesMsec * 0.001);

    /// `name` prefixes the service's log lines ("LuaTimer"). The wheels are built at once,
    /// as by Init.
    explicit LuaTimerService(std::string name);
    ~LuaTimerService();
    LuaTimerService(const LuaTimerService&) = delete;
    LuaTimerService& operator=(const LuaTimerService&) = delete;

    /// Builds empty wheels, id map and due list, dropping every timer. The id counter and
    /// the clock keep counting.
    void Init();

    /// Advances the clock by `elapsedSeconds`, takes every whole 20 ms step that has piled
    /// up (all steps first, then the handlers in slot order), and runs the due timers. A
    /// repeating timer runs at most once per Tick and is rescheduled from the time it ran.
    /// A handler that throws is logged with its message and not rescheduled (its id stays
    /// live until Delete); the remaining due timers still run.
    void Tick(float elapsedSeconds);

    /// A timer first due `delayMs` from now; when `cycleMs` > 0 and the handler returns
    /// true it runs again `cycleMs` after each run. Returns its id (1, 2, 3, ...).
    int Add(int delayMs, int cycleMs, Handler handler);
    /// A one-shot timer: the handler runs once, `delayMs` from now.
    int AddDelay(int delayMs, DelayHandler handler);
    /// Cancels the timer when `id` is live (also when it is due in the running Tick);
    /// otherwise nothing. Returns `id`.
    int Delete(int id);

    // Observers.
    bool IsLive(int id) const { return timers_.contains(id); }
    std::size_t LiveCount() const noexcept { return timers_.size(); }
    /// The wheel that holds the live timer `id`, or -1 when it is in none (due or failed).
    int WheelOf(int id) const;
    /// Seconds received by Tick in total; "now" in ms is this × 1000, truncated.
    float nowTime() const noexcept { return nowTime_; }
    /// The last id handed out.
    int nextSn() const noexcept { return nextSn_; }

private:
    struct Timer;

    /// An intrusive FIFO of timers; a timer is in at most one list (its container).
    struct TimerList {
        Timer* first = nullptr;
        Timer* last = nullptr;

        bool Empty() const noexcept { return first == nullptr; }
        void PushBack(Timer& timer) noexcept;
        void Remove(Timer& timer) noexcept;
        Timer* PopFront() noexcept;
        /// Moves every timer of `other` to the end of this list, in order.
        void Splice(TimerList& other) noexcept;
    };

    struct Timer {
        std::int32_t sn = 0;
        std::int32_t cycle = 0;
        std::int32_t deadline = 0;
        Handler handler;
        bool deleted = false;
        TimerList* container = nullptr;
        int wheel = -1;
        Timer* prev = nullptr;
        Timer* next = nullptr;
    };

    struct Wheel {
        int head = 0;
        std::int32_t dialSize = 0;
        std::int32_t timeRange = 0;
        std::array<TimerList, kDialScale> dial{};
    };

    std::int32_t NowMs() const noexcept;
    void Place(std::int32_t deadline, Timer& timer);
    void Step();
    void Cascade(int wheelIndex);
    void RunDue();
    void Forget(Timer& timer);

    std::string name_;
    std::int32_t nextSn_ = 0;
    float pileSecs_ = 0;
    float nowTime_ = 0;
    std::unique_ptr<std::array<Wheel, kWheelCount>> wheels_;
    // Owns the live timers; the slot lists and the due list only link them. A running
    // handler's timer is also held by Tick, so deleting it from its own handler is safe.
    std::unordered_map<std::int32_t, std::shared_ptr<Timer>> timers_;
    TimerList executeTimers_;
    // Bumped by Init, so a handler that re-initialises the service ends the running Tick's
    // claim on its timer.
    std::uint64_t generation_ = 0;
};

}  // namespace Orvane
