/*
 * Drives the wheel as a state machine stepped by FixedUpdate. SwitchStart zeroes the clock and
 * arms a timer that makes the wheel ready to stop; FixedUpdate then takes it through End to Stop.
 * Init comes before SwitchStart, which reads _minTime for the timer. Both the eased stop and
 * SwitchStop report through Finish.
 */
#include "minigames/LuckyWheel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tasks/InvokeScheduler.h"

namespace Orvane {

// Both 450 and -450 give -810. As the easing starts in (-360, 0], the two extra turns keep the
// target more than a full turn ahead, so the wheel never eases backwards.
void LuckyWheel::SetEndAngle(float v) { _endAngle = -720.0f - std::fmod(std::fabs(v), 360.0f); }

void LuckyWheel::Init(int velocity, int noneVelocity, float accelerateTime, float minTime) {
    _velocity = velocity;
    _noneVelocity = noneVelocity;
    _accelerateTime = accelerateTime;
    _minTime = minTime;
}

void LuckyWheel::SwitchStart(float endAngle, FinishCallback onFinish) {
    _state = State::Start;
    _time = 0.0f;
    SetEndAngle(endAngle);
    _onFinish = std::move(onFinish);
    CancelInvoke();
    // Scheduled directly (not by reflected name), so the wheel works whether or not its
    // type has been registered for scripts.
    Engine::Runtime::Current().invokes().Schedule(*this, kStopReadyName, [this] { SwitchStopReady(); }, _minTime, 0.0f);
}

void LuckyWheel::SwitchStopReady() { _state = State::StopReady; }

void LuckyWheel::SwitchStop() {
    _state = State::Stop;
    CancelInvoke();
    _time = 0.0f;
    if (Engine::Transform* t = node.Get()) t->SetLocalRotation(Engine::Quaternion::Euler(0.0f, 0.0f, _endAngle));
    Finish();
}

void LuckyWheel::SwitchNone() { _state = State::None; }

float LuckyWheel::GetCurClockwiseAngle() const {
    const Engine::Transform* t = node.Get();
    const float z = t ? t->localEulerAngles().z : 0.0f;
    return std::fmod(-(360.0f - z), 360.0f);
}

void LuckyWheel::FixedUpdate() {
    const float dt = Engine::Time::fixedDeltaTime();
    if (_state == State::Stop) return;
    if (_state == State::None) {
        TurnClockwise(static_cast<float>(_noneVelocity) * dt);
        return;
    }
    _time += dt;
    if (_state == State::End) {
        // With dt = 0.02 each step covers 0.04 of the rest: from -60 towards -810 the first step
        // goes to -90. The cap of 1 prevents overshooting when dt is above 0.5.
        _tmpAngle += (_endAngle - _tmpAngle) * std::min(2.0f * dt, 1.0f);
        if (Engine::Transform* t = node.Get()) t->SetLocalRotation(Engine::Quaternion::Euler(0.0f, 0.0f, _tmpAngle));
        if (std::fabs(_tmpAngle - _endAngle) <= 1.0f) {
            _state = State::Stop;
            Finish();
        }
    } else {
        _factor = _accelerateTime > 0.0f ? std::min(_time / _accelerateTime, 1.0f) : 1.0f;
        TurnClockwise(_factor * static_cast<float>(_velocity) * dt);
    }
    // The time is tested as well because SwitchStopReady is public: after an early call the wheel
    // still spins until _minTime has passed.
    if (_state == State::StopReady && _time > _minTime) {
        _state = State::End;
        _tmpAngle = GetCurClockwiseAngle();
    }
}

void LuckyWheel::TurnClockwise(float degrees) {
    if (Engine::Transform* t = node.Get()) t->Rotate(Engine::Vector3(0.0f, 0.0f, -1.0f), degrees, Engine::Space::Self);
}

// Cleared before the call, so a callback that starts the next spin keeps its own.
void LuckyWheel::Finish() {
    FinishCallback done = std::move(_onFinish);
    _onFinish = nullptr;
    if (done) done();
}

}  // namespace Orvane
