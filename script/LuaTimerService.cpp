#include "script/LuaTimerService.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace Orvane {

namespace {

// 32-bit wrapping arithmetic (the clock and deadlines wrap like the scripts' ints).
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

void LuaTimerService::TimerList::PushBack(Timer& timer) noexcept {
    timer.prev = last;
    timer.next = nullptr;
    if (last) last->next = &timer;
    else first = &timer;
    last = &timer;
    timer.container = this;
}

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
    if (other.Empty()) return;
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
        // 256 × 335,544,320 wraps to 0 for wheel 3: it never passes the range test.
        wheel.timeRange = static_cast<std::int32_t>(static_cast<std::uint32_t>(kDialScale) *
                                                    static_cast<std::uint32_t>(dialSize));
        dialSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(dialSize) * kDialScale);
    }
    wheels_ = std::move(wheels);
    executeTimers_ = TimerList{};
    timers_.clear();
    ++generation_;
}

std::int32_t LuaTimerService::NowMs() const noexcept {
    // Truncated like a 32-bit int cast; beyond 2^31 ms the clock wraps instead of saturating.
    const float ms = nowTime_ * 1000.0f;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(ms)));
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
    const int slot = static_cast<int>((wheel.head + offset) % kDialScale);
    wheel.dial[static_cast<std::size_t>(slot)].PushBack(timer);
    timer.wheel = index;
}

int LuaTimerService::Add(int delayMs, int cycleMs, Handler handler) {
    const std::int32_t sn = WrapAdd(nextSn_, 1);
    nextSn_ = sn;
    auto timer = std::make_shared<Timer>();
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
    }
    it->second = std::move(timer);
    Place(WrapAdd(NowMs(), delayMs), placed);
    return sn;
}

int LuaTimerService::AddDelay(int delayMs, DelayHandler handler) {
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
    timers_.erase(it);
    return id;
}

int LuaTimerService::WheelOf(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? -1 : it->second->wheel;
}

void LuaTimerService::Forget(Timer& timer) {
    auto it = timers_.find(timer.sn);
    if (it != timers_.end() && it->second.get() == &timer) timers_.erase(it);
}

void LuaTimerService::Tick(float elapsedSeconds) {
    nowTime_ += elapsedSeconds;
    pileSecs_ += elapsedSeconds;
    int steps = 0;
    while (pileSecs_ >= kJiffiesSec) {
        pileSecs_ -= kJiffiesSec;
        ++steps;
    }
    for (int i = 0; i < steps; ++i) Step();
    RunDue();
}

void LuaTimerService::Step() {
    Wheel& lowest = (*wheels_)[0];
    executeTimers_.Splice(lowest.dial[static_cast<std::size_t>(lowest.head)]);
    ++lowest.head;
    for (int j = 0; j < kWheelCount && (*wheels_)[j].head == kDialScale; ++j) {
        (*wheels_)[j].head = 0;
        if (j + 1 < kWheelCount) Cascade(j + 1);
    }
}

void LuaTimerService::Cascade(int wheelIndex) {
    Wheel& wheel = (*wheels_)[wheelIndex];
    TimerList moving;
    moving.Splice(wheel.dial[static_cast<std::size_t>(wheel.head)]);
    ++wheel.head;
    while (Timer* timer = moving.PopFront()) {
        if (timer->deleted) Forget(*timer);
        else Place(timer->deadline, *timer);
    }
}

void LuaTimerService::RunDue() {
    while (Timer* due = executeTimers_.PopFront()) {
        auto it = timers_.find(due->sn);
        if (it == timers_.end() || it->second.get() != due) continue;
        // Keeps the timer (and the handler being run) alive if the handler deletes it.
        const std::shared_ptr<Timer> timer = it->second;
        const std::uint64_t generation = generation_;
        bool again = false;
        try {
            again = timer->handler && timer->handler(timer->sn);
        } catch (const std::exception& e) {
            // Not rescheduled; the id stays live until the scripts delete it.
            Engine::LogEscapedException(name_ + " handler of timer " + std::to_string(timer->sn), e);
            continue;
        } catch (...) {
            Engine::Log::Error("unknown exception in " + name_ + " handler of timer " + std::to_string(timer->sn));
            continue;
        }
        if (generation != generation_ || timer->deleted) continue;
        if (again && timer->cycle > 0) Place(WrapAdd(NowMs(), timer->cycle), *timer);
        else Forget(*timer);
    }
}

}  // namespace Orvane
