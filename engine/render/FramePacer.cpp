/*
 * Turns a frame rate into a period and sleeps until deadlines spaced by it, returning the time
 * measured between wake-ups.
 */
#include "engine/render/FramePacer.h"

#include <thread>

namespace Engine {

void FramePacer::SetRate(int framesPerSecond) {
    const int fps = framesPerSecond > 0 ? framesPerSecond : 60;
    period_ = std::chrono::nanoseconds(1'000'000'000LL / fps);
}

float FramePacer::WaitForNextFrame() {
    const Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        deadline_ = now + period_;
        return std::chrono::duration<float>(period_).count();
    }
    // At 60 fps, 10 ms late keeps the schedule and the sleep returns at once; 40 ms late moves the
    // deadline to now.
    if (now > deadline_ + period_) deadline_ = now;  // far behind: restart the schedule
    std::this_thread::sleep_until(deadline_);
    const Clock::time_point woke = Clock::now();
    const float dt = std::chrono::duration<float>(woke - last_).count();
    last_ = woke;
    deadline_ += period_;
    return dt;
}

}  // namespace Engine
