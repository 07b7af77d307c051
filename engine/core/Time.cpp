/*
 * Answers timing queries from the current runtime's FrameClock and keeps no state of its own. Some
 * getters switch to the fixed-step values while inFixedStep is set, so the same call can differ
 * between a fixed step and the rest of the frame. The setters check their range before writing to
 * the clock, and the reflected properties use those same setters.
 */
#include "engine/core/Time.h"

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"

namespace Engine {
namespace {
FrameClock& C() { return Runtime::Current().clock(); }
}  // namespace

// Has no fixed-step branch, unlike the next getter: it returns whatever the clock's field holds at
// that moment.
float Time::deltaTime() { return C().deltaTime; }
float Time::unscaledDeltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // The negated test also rejects NaN, which a plain "seconds <= 0" would let through.
    if (!(seconds > 0)) throw ArgumentError("fixedDeltaTime must be > 0, got " + std::to_string(seconds));
    C().fixedDeltaTime = seconds;
}
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) {
    // Zero is allowed and stops scaled time: any frame time x 0 gives a deltaTime of 0, while
    // unscaled values ignore the scale.
    if (!(scale >= 0)) throw ArgumentError("timeScale must be >= 0, got " + std::to_string(scale));
    C().timeScale = scale;
}
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) throw ArgumentError("maximumDeltaTime must be > 0, got " + std::to_string(seconds));
    C().maximumDeltaTime = seconds;
}
int Time::frameCount() { return static_cast<int>(C().frameCount); }
// Reads the same field as unscaledTime(), so it follows the game clock and does not move within a
// frame unless the clock is advanced.
float Time::realtimeSinceStartup() { return static_cast<float>(C().unscaledTime); }
const FrameClock& Time::Clock() { return C(); }

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterTimeType(Registry& r) {
    r.Add<Time>("Engine::Time", TypeKind::Static)
        .ScriptPath("Host.Engine.Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("fixedTime", &Time::fixedTime)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::SetMaximumDeltaTime)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup);
}

}  // namespace Engine
