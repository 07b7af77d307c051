#include "script/LuaTimerService.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace Orvane {

namespace {

// 32-bit wrapping arithmetic (the clock and deadlines wrap like the scripts' ints).
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) noexcept {
    // Adding as unsigned avoids signed overflow, which is undefined: 2,147,483,647 + 1 gives
    // -2,147,483,648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept {
    // The distance stays right across the wrap: -2,147,483,548 minus 2,147,483,600 gives 148.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The low `bits` bits set.
constexpr std::uint64_t LowMask(int bits) noexcept { return bits >= 64 ? ~0ULL : (1ULL << bits) - 1; }

// Up to this many steps a Tick takes one by one; longer runs skip empty stretches.
constexpr std::int64_t kPlainSteps = 64;

}  // namespace

int LuaTimerService::Wheel::NextOccupied(int from) noexcept {
    for (int word = from / 64; word < kDialScale / 64; ++word) {
        std::uint64_t bits = occupied[static_cast<std::size_t>(word)];
        if (word == from / 64) bits &= ~LowMask(from % 64);
        while (bits) {
            const int slot = word * 64 + std::countr_zero(bits);
            if (!dial[static_cast<std::size_t>(slot)].Empty()) return slot;
            occupied[static_cast<std::size_t>(word)] &= ~(1ULL << (slot % 64));
            bits &= bits - 1;
        }
    }
    return kDialScale;
}

// The timer must be in no list, since its old links are overwritten. The wheel index is left to
// Place.
void LuaTimerService::TimerList::PushBack(Timer& timer) noexcept {
    timer.prev = last;
    timer.next = nullptr;
    if (last) last->next = &timer;
    else first = &timer;
    last = &timer;
    timer.container = this;
}

// Must be called on the list that holds the timer, or the wrong ends are updated. Resetting wheel
// makes a due timer report -1.
void LuaTimerService::TimerList::Remove(Timer& timer) noexcept {
    if (timer.prev) timer.prev->next = timer.next;
    else first = timer.next;
    if (timer.next) timer.next->prev = timer.prev;
    else last = timer.prev;
    timer.prev = timer.next = nullptr;
    timer.container = nullptr;
    timer.wheel = -1;
}

LuaTimerService::Timer* LuaTimerService::TimerList::PopFront() noexcept {
    Timer* timer = first;
    if (timer) Remove(*timer);
    return timer;
}

void LuaTimerService::TimerList::Splice(TimerList& other) noexcept {
    // An empty source has no first node to link and would set last to null.
    if (other.Empty()) return;
    // Each container is rewritten so that a later Delete unlinks the timer from this list and not
    // from its former slot.
    for (Timer* t = other.first; t; t = t->next) {
        t->container = this;
        t->wheel = -1;
    }
    if (last) {
        last->next = other.first;
        other.first->prev = last;
    } else {
        first = other.first;
    }
    last = other.last;
    other.first = other.last = nullptr;
}

LuaTimerService::LuaTimerService(std::string name) : name_(std::move(name)) { Init(); }

LuaTimerService::~LuaTimerService() = default;

void LuaTimerService::Init() {
    auto wheels = std::make_unique<std::array<Wheel, kWheelCount>>();
    std::int32_t dialSize = kJiffiesMsec;
    for (Wheel& wheel : *wheels) {
        wheel.dialSize = dialSize;
        wheel.occupied.fill(0);
        // 256 × 335,544,320 wraps to 0 for wheel 3: it never passes the range test.
        wheel.timeRange = static_cast<std::int32_t>(static_cast<std::uint32_t>(kDialScale) *
                                                    static_cast<std::uint32_t>(dialSize));
        dialSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(dialSize) * kDialScale);
    }
    wheels_ = std::move(wheels);
    executeTimers_ = TimerList{};
    for (auto& [sn, timer] : timers_) {
        timer->deleted = true;
        timer->container = nullptr;
        Release(std::move(timer));
    }
    timers_.clear();
    position_ = 0;
    ++generation_;
}

std::int32_t LuaTimerService::NowMs() const noexcept {
    // Truncated to whole ms; beyond 2^31 ms the clock wraps like the scripts' ints.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(clockUs_ / 1000)));
}

void LuaTimerService::Place(std::int32_t deadline, Timer& timer) {
    timer.deadline = deadline;
    const std::int32_t delay = std::max<std::int32_t>(0, WrapSub(deadline, NowMs()));
    int index = kWheelCount - 1;
    for (int i = 0; i < kWheelCount; ++i) {
        if ((*wheels_)[i].timeRange > delay) {
            index = i;
            break;
        }
    }
    Wheel& wheel = (*wheels_)[index];
    // On wheel 0 a delay d lands in the slot consumed at step floor(d / 20) + 1 from now.
    const std::int32_t offset = (delay - (wheel.dialSize - kJiffiesMsec)) / wheel.dialSize;
    const int slot = static_cast<int>((Head(index) + offset) % kDialScale);
    wheel.dial[static_cast<std::size_t>(slot)].PushBack(timer);
    wheel.occupied[static_cast<std::size_t>(slot / 64)] |= 1ULL << (slot % 64);
    timer.wheel = index;
}

int LuaTimerService::Add(int delayMs, int cycleMs, Handler handler) {
    const std::int32_t sn = WrapAdd(nextSn_, 1);
    nextSn_ = sn;
    auto timer = std::make_unique<Timer>();
    timer->sn = sn;
    timer->cycle = cycleMs;
    timer->handler = std::move(handler);
    Timer& placed = *timer;
    auto [it, inserted] = timers_.try_emplace(sn);
    if (!inserted) {
        // Only after the id counter wraps can an id still be live: the old timer is
        // cancelled so that no slot keeps a timer the map no longer owns.
        Timer& old = *it->second;
        old.deleted = true;
        if (old.container) old.container->Remove(old);
        Release(std::move(it->second));
    }
    it->second = std::move(timer);
    Place(WrapAdd(NowMs(), delayMs), placed);
    return sn;
}

int LuaTimerService::AddDelay(int delayMs, DelayHandler handler) {
    // Returning false ends the timer after one run; an empty handler is skipped and the timer is
    // dropped the same way.
    return Add(delayMs, 0, [handler = std::move(handler)](int id) {
        if (handler) handler(id);
        return false;
    });
}

int LuaTimerService::Delete(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return id;
    Timer& timer = *it->second;
    timer.deleted = true;
    if (timer.container) timer.container->Remove(timer);
    std::unique_ptr<Timer> owned = std::move(it->second);
    timers_.erase(it);
    Release(std::move(owned));
    return id;
}

int LuaTimerService::WheelOf(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? -1 : it->second->wheel;
}

void LuaTimerService::Forget(Timer& timer) {
    auto it = timers_.find(timer.sn);
    if (it == timers_.end() || it->second.get() != &timer) return;
    std::unique_ptr<Timer> owned = std::move(it->second);
    timers_.erase(it);
    Release(std::move(owned));
}

void LuaTimerService::Release(std::unique_ptr<Timer> owned) {
    if (owned && owned->running) retired_.push_back(std::move(owned));
}

void LuaTimerService::Tick(double elapsedSeconds) {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0 || elapsedSeconds > kMaxTickSeconds)
        throw std::invalid_argument(name_ + ".tick: the elapsed time must be a number of seconds from 0 to 1e9, got " +
                                    std::to_string(elapsedSeconds));
    clockUs_ += std::llround(elapsedSeconds * 1e6);
    const std::int64_t due = clockUs_ / (kJiffiesMsec * 1000);
    const std::int64_t count = due - steps_;
    steps_ = due;
    Advance(count);
    RunDue();
}

void LuaTimerService::Advance(std::int64_t count) {
    if (count <= kPlainSteps) {
        for (std::int64_t i = 0; i < count; ++i) Step();
        return;
    }
    while (count > 0) {
        const std::int64_t idle = StepsToNextWork();
        if (idle >= count) {
            Skip(count);
            return;
        }
        Skip(idle);
        Step();
        count -= idle + 1;
    }
}

std::int64_t LuaTimerService::StepsToNextWork() {
    // Slot s of wheel j is consumed (j = 0) or cascaded down (j > 0) by the step taken at the
    // position whose digit j is s and whose lower digits are all 255: the step that carries
    // into digit j. A wheel holding timers only behind its head gets to them after its turn.
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (int j = 0; j < kWheelCount; ++j) {
        Wheel& wheel = (*wheels_)[static_cast<std::size_t>(j)];
        const int shift = 8 * j;
        const int head = Head(j);
        const int slot = wheel.NextOccupied(head);
        std::uint64_t at = 0;
        if (slot < kDialScale)
            at = (position_ & ~LowMask(shift + 8)) | (static_cast<std::uint64_t>(slot) << shift) | LowMask(shift);
        else if (head > 0 && wheel.NextOccupied(0) < head)
            at = position_ | LowMask(shift + 8);
        else
            continue;
        best = std::min(best, at - position_);
    }
    return best > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(best);
}

void LuaTimerService::Skip(std::int64_t count) { position_ += static_cast<std::uint64_t>(count); }

void LuaTimerService::Step() {
    Wheel& lowest = (*wheels_)[0];
    executeTimers_.Splice(lowest.dial[static_cast<std::size_t>(Head(0))]);
    ++position_;
    // A digit that wrapped to 0 is a completed turn: the wheel above gives up its next slot.
    for (int j = 0; j + 1 < kWheelCount && Head(j) == 0; ++j) Cascade(j + 1);
}

void LuaTimerService::Cascade(int wheelIndex) {
    Wheel& wheel = (*wheels_)[static_cast<std::size_t>(wheelIndex)];
    // The slot at the head before the carry moved it on.
    const auto slot = static_cast<std::size_t>(((position_ - 1) >> (8 * wheelIndex)) & 0xFF);
    TimerList moving;
    moving.Splice(wheel.dial[slot]);
    while (Timer* timer = moving.PopFront()) {
        if (timer->deleted) Forget(*timer);
        else Place(timer->deadline, *timer);
    }
}

void LuaTimerService::RunDue() {
    ++runDepth_;
    // A timer in the due list is live: Delete and Init take timers out of every list.
    while (Timer* timer = executeTimers_.PopFront()) {
        const std::uint64_t generation = generation_;
        bool again = false;
        bool failed = false;
        timer->running = true;
        try {
            again = timer->handler && timer->handler(timer->sn);
        } catch (const std::exception& e) {
            Engine::LogEscapedException(name_ + " handler of timer " + std::to_string(timer->sn), e);
            failed = true;
        } catch (...) {
            Engine::Log::Error("unknown exception in " + name_ + " handler of timer " + std::to_string(timer->sn));
            failed = true;
        }
        timer->running = false;
        // Not rescheduled after a failure; the id stays live until the scripts delete it.
        if (failed || generation != generation_ || timer->deleted) continue;
        if (again && timer->cycle > 0) Place(WrapAdd(NowMs(), timer->cycle), *timer);
        else Forget(*timer);
    }
    if (--runDepth_ == 0) retired_.clear();
}

}  // namespace Orvane
