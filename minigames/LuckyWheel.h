#pragma once
// A lucky wheel: `node` turns slowly while idle, accelerates when a spin starts, spins for
// at least `_minTime` seconds, then eases out onto the target angle and calls `_onFinish`.
//
// Angles are degrees about the node's z axis; the wheel always turns clockwise (about the
// node's own backward axis, lowering its z angle). On every fixed step (dt = fixed frame
// time):
//   Stop      nothing;
//   None      turn by _noneVelocity x dt;
//   otherwise _time += dt, then
//     End            _tmpAngle moves 2 x dt (at most all) of the way to _endAngle and the
//                    node is set to (0, 0, _tmpAngle); within 1 degree: Stop, and
//                    _onFinish is called once and cleared (the node is not snapped);
//     Start/StopReady turn by min(_time / _accelerateTime, 1) x _velocity x dt;
//     and a StopReady wheel past _minTime enters End from its current clockwise angle.
// SwitchStart schedules SwitchStopReady once after _minTime (a second SwitchStart cancels
// the first's); SwitchStop puts the node exactly on the target at once.
//
// The ramp needs _accelerateTime above 0: at 0 or below the wheel is at full speed at once
// (instead of a division by zero turning it by an undefined angle).
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Orvane {

class LuckyWheel : public Engine::Behaviour {
public:
    enum class State { None = 0, Start = 1, StopReady = 2, End = 3, Stop = 4 };
    using FinishCallback = std::function<void()>;

    static constexpr const char* kStopReadyName = "SwitchStopReady";

    Engine::Ref<Engine::Transform> node;
    int _velocity = 0;
    int _noneVelocity = 0;
    float _accelerateTime = 0.0f;
    float _minTime = 0.0f;
    FinishCallback _onFinish;
    State _state = State::None;
    float _tmpAngle = 0.0f;
    float _time = 0.0f;
    float _factor = 0.0f;
    float _endAngle = 0.0f;

    float EndAngle() const { return _endAngle; }
    /// Stores -720 - (|v| mod 360): |v| clockwise plus two full turns, in (-1080, -720].
    void SetEndAngle(float v);

    void Init(int velocity, int noneVelocity, float accelerateTime, float minTime);
    void SwitchStart(float endAngle, FinishCallback onFinish);
    void SwitchStopReady();
    void SwitchStop();
    void SwitchNone();
    /// The node's z angle z in [0, 360) as z - 360, in (-360, 0].
    float GetCurClockwiseAngle() const;

protected:
    void FixedUpdate() override;

private:
    void TurnClockwise(float degrees);
    void Finish();
};

}  // namespace Orvane
