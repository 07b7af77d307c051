#pragma once
// Paces an interactive run loop to a target frame rate by sleeping until the next frame
// deadline. Deadlines advance by whole frame periods, so the rate holds on average; when
// the loop falls more than one period behind, the schedule restarts from now instead of
// racing to catch up. Used only by the window run loop (tests never pace).
#include <chrono>

namespace Engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// `framesPerSecond` <= 0 means the platform's default rate of 60.
    explicit FramePacer(int framesPerSecond = 60) { SetRate(framesPerSecond); }

    void SetRate(int framesPerSecond);
    std::chrono::nanoseconds period() const noexcept { return period_; }

    /// Sleeps until the next frame deadline and returns the seconds since the last call
    /// (the frame's dt; the first call returns one period).
    float WaitForNextFrame();

private:
    std::chrono::nanoseconds period_{};
    Clock::time_point deadline_{};
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace Engine
