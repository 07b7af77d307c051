#pragma once
// Test support: waiting for real threads (web workers, servers, loaders, sockets, child
// processes) while a test steps frames.
//
// A wait is bounded by wall-clock time, generously, and never by a count of frames: idle
// frames pass in microseconds, so a frame cap runs out long before a thread that shares a
// busy core with the test has been given the processor. The bound is a safety net against a
// hang, not a timing check. While it waits, the test hands the processor over: the first
// frames run back to back (work that is ready finishes at frame speed), every later frame is
// followed by a short sleep, so the threads waited for run even on one core.
//
//     ASSERT_TRUE(TestSupport::StepUntil([&] { return request->IsDone(); }, [&] { runtime.Step(0.016f); }));
//     ASSERT_TRUE(TestSupport::WaitUntil([&] { return server.is_running(); }));
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TestSupport {

/// The longest a wait for real threads lasts before the test gives up.
inline constexpr std::chrono::seconds kPatience{60};

/// Frames stepped back to back before a wait starts to sleep between frames.
inline constexpr int kBusyFrames = 64;
/// The sleep after each later frame.
inline constexpr std::chrono::microseconds kIdleNap{250};

/// Calls `step()` until `done()` holds; false when it still does not after `patience`.
template <class Done, class Step>
bool StepUntil(Done&& done, Step&& step, std::chrono::steady_clock::duration patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (int frame = 0; !done(); ++frame) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        step();
        if (frame < kBusyFrames) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(kIdleNap);
        }
    }
    return true;
}

/// Waits, without stepping anything, until `done()` holds; false after `patience`.
template <class Done>
bool WaitUntil(Done&& done, std::chrono::steady_clock::duration patience = kPatience) {
    return StepUntil(done, [] {}, patience);
}

/// Lets a test server hold its answers: between Pause() and Resume() a handler that calls
/// Pass() waits (up to kPatience), so that a test can act while a request is in flight. A task
/// continues at once from a wait that is already done, so on a busy core a request may
/// otherwise be answered before the call that sent it has returned.
class AnswerGate {
public:
    ~AnswerGate() { Resume(); }
    void Pause() {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    void Resume() {
        {
            std::lock_guard lock(mutex_);
            paused_ = false;
        }
        resumed_.notify_all();
    }
    /// Called by a handler (on a server thread) before it answers.
    void Pass() {
        std::unique_lock lock(mutex_);
        resumed_.wait_for(lock, kPatience, [this] { return !paused_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable resumed_;
    bool paused_ = false;
};

}  // namespace TestSupport
