/*
 * Describes the lucky wheel and its state enum to the reflection registry, so that both can be
 * used by name. The enum is added first, ahead of the _state field that has its type.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "minigames/LuckyWheel.h"
#include "minigames/MinigamesRegistration.h"

namespace Orvane {

void RegisterLuckyWheelTypes(Engine::Registry& r) {
    using Engine::TypeKind;
    using State = LuckyWheel::State;
    // The names are bound to the enumerators, not to literal numbers, so renumbering State needs
    // no change here, but a new state needs its own entry.
    r.Add<State>("Orvane::LuckyWheel::State", TypeKind::Enum)
        .ScriptPath("Host.Orvane.LuckyWheel.State")
        .EnumValue("None", State::None)
        .EnumValue("Start", State::Start)
        .EnumValue("StopReady", State::StopReady)
        .EnumValue("End", State::End)
        .EnumValue("Stop", State::Stop);
    // EndAngle and _endAngle reach the same value differently: setting the property to 90 goes
    // through SetEndAngle and stores -810, while the field is bound to the raw member.
    Engine::AddBehaviourType<LuckyWheel>(r, "Orvane", "LuckyWheel")
        .Field("node", &LuckyWheel::node)
        .Field("_velocity", &LuckyWheel::_velocity)
        .Field("_noneVelocity", &LuckyWheel::_noneVelocity)
        .Field("_accelerateTime", &LuckyWheel::_accelerateTime)
        .Field("_minTime", &LuckyWheel::_minTime)
        .Field("_onFinish", &LuckyWheel::_onFinish)
        .Field("_state", &LuckyWheel::_state)
        .Field("_tmpAngle", &LuckyWheel::_tmpAngle)
        .Field("_time", &LuckyWheel::_time)
        .Field("_factor", &LuckyWheel::_factor)
        .Field("_endAngle", &LuckyWheel::_endAngle)
        .Property("EndAngle", &LuckyWheel::EndAngle, &LuckyWheel::SetEndAngle)
        .Method("Init", &LuckyWheel::Init, {"velocity", "noneVelocity", "accelerateTime", "minTime"})
        .Method("SwitchStart", &LuckyWheel::SwitchStart, {"endAngle", "onFinish"})
        .Method("SwitchStopReady", &LuckyWheel::SwitchStopReady)
        .Method("SwitchStop", &LuckyWheel::SwitchStop)
        .Method("SwitchNone", &LuckyWheel::SwitchNone)
        .Method("GetCurClockwiseAngle", &LuckyWheel::GetCurClockwiseAngle);
}

}  // namespace Orvane
