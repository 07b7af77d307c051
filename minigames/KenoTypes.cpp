/*
 * Describes the two keno components to the reflection registry, so that their fields and methods
 * can be reached by name. Each entry pairs a string with a member pointer. The compiler checks the
 * pointer but not the string, so renaming a C++ member leaves the registered name as it was, and
 * users of that name depend on the string.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "minigames/BallController.h"
#include "minigames/BallMovement.h"
#include "minigames/MinigamesRegistration.h"

namespace Orvane {

void RegisterKenoTypes(Engine::Registry& r) {
    using Engine::TypeKind;
    // The parameter names of Init are listed in the order of its C++ signature; a parameter added
    // or moved there needs the same change here.
    Engine::AddBehaviourType<BallMovement>(r, "Orvane", "BallMovement")
        .Field("numberLabel", &BallMovement::numberLabel)
        .Field("image", &BallMovement::image)
        .Field("_midPos", &BallMovement::_midPos)
        .Field("_endPos", &BallMovement::_endPos)
        .Field("_rotateSpeed", &BallMovement::_rotateSpeed)
        .Field("_speed", &BallMovement::_speed)
        .Field("_isMove", &BallMovement::_isMove)
        .Field("_targetPos", &BallMovement::_targetPos)
        .Field("_onMoveEnd", &BallMovement::_onMoveEnd)
        .Field("_num", &BallMovement::_num)
        .Method("Init", &BallMovement::Init,
                {"num", "onMoveEnd", "midPos", "endPos", "rotateSpeed", "speed", "sprite", "color"});
    // The controller's code only reads colors, so the list has to be filled from outside before a
    // draw with balls. sprites is different: Awake empties it and the deliveries fill it, so
    // entries set before Awake are lost.
    Engine::AddBehaviourType<BallController>(r, "Orvane", "BallController")
        .Field("startPos", &BallController::startPos)
        .Field("midPos", &BallController::midPos)
        .Field("endPos", &BallController::endPos)
        .Field("ballPrefab", &BallController::ballPrefab)
        .Field("ballParent", &BallController::ballParent)
        .Field("speed", &BallController::speed)
        .Field("sprites", &BallController::sprites)
        .Field("colors", &BallController::colors)
        .Field("_targetPos", &BallController::_targetPos)
        .Field("_ballList", &BallController::_ballList)
        .Field("_isAuto", &BallController::_isAuto)
        .Field("_backgroundLayer", &BallController::_backgroundLayer)
        .Field("time", &BallController::time)
        .Field("rotateSpeed", &BallController::rotateSpeed)
        .Field("speedMultiple", &BallController::speedMultiple)
        .Field("rotateSpeedMultiple", &BallController::rotateSpeedMultiple)
        .Field("intervals", &BallController::intervals)
        .Field("autoIntervals", &BallController::autoIntervals)
        .Method("Init", &BallController::Init)
        .Method("RunALottery", &BallController::RunALottery, {"lottery", "onMoveEnd", "isAuto", "randomArray"})
        .Method("StartMove", &BallController::StartMove);
}

}  // namespace Orvane
