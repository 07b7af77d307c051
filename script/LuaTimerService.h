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
// The clock is an integer count of microseconds (each Tick's time rounded to the nearest
// microsecond) and the wheel position an integer count of 20 ms steps, so a frame advances
// the timers as much after 200 hours as after one second.
//
// Cost: Add is an append to one slot list, Delete an unlink; each 20 ms step looks at one
// slot of wheel 0 and, once per turn of a wheel, one slot of the wheel above. No timer is
// visited unless it is due or cascading, so a step with nothing due does not depend on how
// many timers are live. Runs of steps that meet only empty slots are skipped in one go
// (each wheel keeps a map of its occupied slots), so a Tick of hours or days costs about
// one visit per occupied slot, not one per 20 ms step.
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
#include <vector>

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
    /// The largest time one Tick takes (about 31.7 years); beyond it the clock would overflow.
    static constexpr double kMaxTickSeconds = 1e9;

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
    /// live until Delete); the remaining due timers still run. A negative, non-finite or
    /// larger than kMaxTickSeconds time throws std::invalid_argument and changes nothing.
    void Tick(double elapsedSeconds);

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
    double nowTime() const noexcept { return static_cast<double>(clockUs_) * 1e-6; }
    /// 20 ms steps taken in total.
    std::int64_t steps() const noexcept { return steps_; }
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
        bool running = false;  // its handler is on the stack
        TimerList* container = nullptr;
        int wheel = -1;
        Timer* prev = nullptr;
        Timer* next = nullptr;
    };

    struct Wheel {
        std::int32_t dialSize = 0;
        std::int32_t timeRange = 0;
        std::array<TimerList, kDialScale> dial{};
        // Bit s is set when slot s may hold timers (cleared lazily when found empty).
        std::array<std::uint64_t, kDialScale / 64> occupied{};

        /// The first slot from `from` on (up to 255) that holds timers, or kDialScale.
        int NextOccupied(int from) noexcept;
    };

    std::int32_t NowMs() const noexcept;
    /// Index of the next slot wheel `index` consumes: digit `index` of position_ in base 256.
    int Head(int index) const noexcept { return static_cast<int>((position_ >> (8 * index)) & 0xFF); }
    void Place(std::int32_t deadline, Timer& timer);
    /// Takes `count` slot steps, skipping runs of steps that meet only empty slots.
    void Advance(std::int64_t count);
    /// Steps from now until the next step that consumes or cascades an occupied slot.
    std::int64_t StepsToNextWork();
    /// Moves the wheel position `count` steps on without consuming anything (only empty
    /// slots lie in between).
    void Skip(std::int64_t count);
    void Step();
    void Cascade(int wheelIndex);
    void RunDue();
    /// Drops the map's entry of `timer` (freeing it, or retiring it while it runs).
    void Forget(Timer& timer);
    /// Frees `owned` now, or retires it while its handler runs.
    void Release(std::unique_ptr<Timer> owned);

    std::string name_;
    std::int32_t nextSn_ = 0;
    std::int64_t clockUs_ = 0;  // microseconds received by Tick
    std::int64_t steps_ = 0;    // 20 ms steps taken (clockUs_ / 20,000 after each Tick)
    std::uint64_t position_ = 0;  // steps since Init: wheel j's head is its base-256 digit j
    std::unique_ptr<std::array<Wheel, kWheelCount>> wheels_;
    // Owns the live timers; the slot lists and the due list only link them. A timer whose
    // handler is running and that is deleted (or dropped by Init) meanwhile moves to
    // retired_ and is freed when the outermost RunDue ends, so the handler runs on.
    std::unordered_map<std::int32_t, std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Timer>> retired_;
    int runDepth_ = 0;
    TimerList executeTimers_;
    // Bumped by Init, so a handler that re-initialises the service ends the running Tick's
    // claim on its timer.
    std::uint64_t generation_ = 0;
};

}  // namespace Orvane
