#pragma once
// Frame timing. The frame loop advances one FrameClock per frame; Time reads the
// current runtime's clock, as the engine's static Time does.
//
// deltaTime = min(frame dt, maximumDeltaTime) x timeScale; inside FixedUpdate it reads
// fixedDeltaTime. Unscaled values ignore timeScale. "Realtime" waits use the unscaled
// game clock, so frame-stepped tests stay deterministic.

namespace Engine {

/// Tolerance of "is it time yet" tests, so that sums of float frame times reach the
/// deadlines they were meant to reach.
inline constexpr double kTimeTolerance = 1e-6;

struct FrameClock {
    unsigned long long frameCount = 0;  // frames begun so far
    double time = 0;                    // scaled seconds since start (at the start of this frame)
    double unscaledTime = 0;
    double fixedTime = 0;               // time of the last fixed step
    double fixedAccumulator = 0;        // scaled time not yet consumed by fixed steps
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static float fixedTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // > 0, else ArgumentError
    static float timeScale();
    static void SetTimeScale(float scale);  // >= 0, else ArgumentError
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int frameCount();
    /// Unscaled seconds since the runtime started.
    static float realtimeSinceStartup();
    static const FrameClock& Clock();
};

}  // namespace Engine
