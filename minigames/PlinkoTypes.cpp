/*
 * Describes the plinko classes to the engine's type registry, so that their fields and methods can
 * be reached by name. RegisterPlinkoTypes is the way in and runs three local helpers: pegs and
 * board, path maker, then balls and their pool. The strings are the outward names and need not
 * match the C++ ones, so renaming a member here and renaming its string are separate decisions.
 * Parameter names are listed in the order of the C++ parameters.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "minigames/MinigamesRegistration.h"
#include "minigames/PlinkoBall.h"
#include "minigames/PlinkoCreator.h"
#include "minigames/PlinkoLineDataCreator.h"
#include "minigames/PlinkoNode.h"
#include "minigames/PlinkonBallCreator.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

// The order of registration is not an order of dependency: PlinkoCreator has a ballCreator field
// whose type, PlinkonBallCreator, is registered only later in RegisterBalls.
void RegisterPegs(Registry& r) {
    // GetLines goes through a lambda whose deduced return type drops the reference, so a caller
    // receives a copy of the waypoints. Changing that copy does not alter the peg; the leftLines
    // and rightLines fields are the way to do that.
    Engine::AddBehaviourType<PlinkoNode>(r, "Orvane", "PlinkoNode")
        .Field("leftLines", &PlinkoNode::leftLines)
        .Field("rightLines", &PlinkoNode::rightLines)
        .Field("left", &PlinkoNode::left)
        .Field("right", &PlinkoNode::right)
        .Field("nextLeft", &PlinkoNode::nextLeft)
        .Field("nextRigth", &PlinkoNode::nextRigth)
        .Field("bink", &PlinkoNode::bink)
        .Field("column", &PlinkoNode::column)
        .Field("row", &PlinkoNode::row)
        .Field("isSpecial", &PlinkoNode::isSpecial)
        .Method("ShowBlink", &PlinkoNode::ShowBlink)
        .Method("GetNext", &PlinkoNode::GetNext, {"isLeft"})
        .Method("GetLines", [](PlinkoNode& n, bool isLeft) { return n.GetLines(isLeft); }, {"isLeft"})
        .Method("SetData", &PlinkoNode::SetData, {"column", "row"});
    Engine::AddBehaviourType<PlinkoSpecialNode>(r, "Orvane", "PlinkoSpecialNode")
        .Field("normal", &PlinkoSpecialNode::normal)
        .Field("special", &PlinkoSpecialNode::special)
        .Method("ShowNormal", &PlinkoSpecialNode::ShowNormal)
        .Method("ShowSpecial", &PlinkoSpecialNode::ShowSpecial);
    Engine::AddBehaviourType<PlinkoCreator>(r, "Orvane", "PlinkoCreator")
        .Field("LineCount", &PlinkoCreator::LineCount)
        .Field("ItemParent", &PlinkoCreator::ItemParent)
        .Field("template", &PlinkoCreator::template_)
        .Field("gapWidth", &PlinkoCreator::gapWidth)
        .Field("gapHight", &PlinkoCreator::gapHight)
        .Field("ballCreator", &PlinkoCreator::ballCreator)
        .Field("rect", &PlinkoCreator::rect)
        .Field("areaWidth", &PlinkoCreator::areaWidth)
        .Field("areaHight", &PlinkoCreator::areaHight)
        .Field("firstNode", &PlinkoCreator::firstNode)
        .Field("special", &PlinkoCreator::special)
        .Field("specailNode", &PlinkoCreator::specailNode)
        .Method("InitRect", &PlinkoCreator::InitRect)
        .Method("Create", &PlinkoCreator::Create)
        .Method("CreateLine", &PlinkoCreator::CreateLine, {"line", "allCount"})
        .Method("CreateLink", &PlinkoCreator::CreateLink)
        .Method("Clear", &PlinkoCreator::Clear)
        .Method("Run", &PlinkoCreator::Run)
        .Method("GetFirstNode", &PlinkoCreator::GetFirstNode);
}

void RegisterPaths(Registry& r) {
    using Paths = PlinkoLineDataCreator;
    // Registered as a static type, not a behaviour, since it has only static members. GetLineData
    // can be bound directly because it already returns its list by value. The seed source is not
    // registered, so it can be replaced from C++ only.
    r.Add<Paths>("Orvane::PlinkoLineDataCreator", TypeKind::Static)
        .ScriptPath("Host.Orvane.PlinkoLineDataCreator")
        .StaticMethod("GetLineData", &Paths::GetLineData, {"lineCount", "pos", "hit"})
        .StaticMethod("SwapIndexLogic", [](std::vector<bool> list) { return Paths::SwapIndexLogic(list); }, {"list"})
        .StaticMethod("Shuffle", [](std::vector<bool> list) { return Paths::Shuffle(list); }, {"list"})
        .StaticMethod("SwapIndex",
                      [](std::vector<bool> list, int index1, int index2) {
                          // The list functions change their argument in place in C++, but these
                          // wrappers take it by value and return a copy, so the caller's list
                          // stays as it was and the result must be used. Keep the return type
                          // deduced as a value: returning the reference would point into a
                          // parameter that is gone after the call.
                          return Paths::SwapIndex(list, index1, index2);
                      },
                      {"list", "index1", "index2"});
}

void RegisterBalls(Registry& r) {
    // The `move` field, the `Move` property and IsRuning all use the same flag. Setting it only
    // flips the flag and does not do the work of Run; clearing it also makes a pooled ball count
    // as idle, so GetIdlePlinkoBall may hand it out again.
    Engine::AddBehaviourType<PlinkoBall>(r, "Orvane", "PlinkoBall")
        .Field("moveSpeed", &PlinkoBall::moveSpeed)
        .Field("targetPosition", &PlinkoBall::targetPosition)
        .Field("move", &PlinkoBall::move)
        .Property("Move", &PlinkoBall::Move, &PlinkoBall::SetMove)
        .Field("ballLines", &PlinkoBall::ballLines)
        .Field("ballLineIndex", &PlinkoBall::ballLineIndex)
        .Field("node", &PlinkoBall::node)
        .Field("isLeftNode", &PlinkoBall::isLeftNode)
        .Field("onMoveComplate", &PlinkoBall::onMoveComplate)
        .Field("onHitBouns", &PlinkoBall::onHitBouns)
        .Field("onHit", &PlinkoBall::onHit)
        .Field("moveLine", &PlinkoBall::moveLine)
        .Field("ballId", &PlinkoBall::ballId)
        .Field("isPause", &PlinkoBall::isPause)
        .Field("leftRightData", &PlinkoBall::leftRightData)
        .Method("IsRuning", &PlinkoBall::IsRuning)
        .Method("SetPause", &PlinkoBall::SetPause)
        .Method("SetResume", &PlinkoBall::SetResume)
        .Method("SetRunData", &PlinkoBall::SetRunData, {"leftRightData"})
        .Method("Run", &PlinkoBall::Run, {"moveSpeed", "node", "onHit", "onHitBouns", "onMoveComplate"})
        .Method("CheckNextPosition", &PlinkoBall::CheckNextPosition)
        .Method("SetBallNextTarget", &PlinkoBall::SetBallNextTarget);
    // Writing the moveSpeed field affects only balls run afterwards, whereas ChangeSpeed also
    // updates pooled balls already moving. RunBall raises ballId before using it, so from the
    // initial 0 the first ball gets id 1.
    Engine::AddBehaviourType<PlinkonBallCreator>(r, "Orvane", "PlinkonBallCreator")
        .Field("plinkoBall", &PlinkonBallCreator::plinkoBall)
        .Field("mineBall", &PlinkonBallCreator::mineBall)
        .Field("moveSpeed", &PlinkonBallCreator::moveSpeed)
        .Field("line8scale", &PlinkonBallCreator::line8scale)
        .Field("line10scale", &PlinkonBallCreator::line10scale)
        .Field("line12scale", &PlinkonBallCreator::line12scale)
        .Field("ballId", &PlinkonBallCreator::ballId)
        .Field("balls", &PlinkonBallCreator::balls)
        .Method("RunBall", &PlinkonBallCreator::RunBall,
                {"lines", "creator", "ismineBall", "pos", "hit", "onHit", "onHitBouns", "onMoveComplate"})
        .Method("PauseMoveBalls", &PlinkonBallCreator::PauseMoveBalls)
        .Method("ResumeMoveBalls", &PlinkonBallCreator::ResumeMoveBalls)
        .Method("ChangeSpeed", &PlinkonBallCreator::ChangeSpeed, {"speed"})
        .Method("IsAllBallIdle", &PlinkonBallCreator::IsAllBallIdle)
        .Method("GetIdlePlinkoBall", &PlinkonBallCreator::GetIdlePlinkoBall)
        .Method("CreateBall", &PlinkonBallCreator::CreateBall, {"firstNode"});
}

}  // namespace

// The one function here visible to other sources; a new plinko type needs an entry in one of these
// helpers to be registered with the rest.
void RegisterPlinkoTypes(Registry& r) {
    RegisterPegs(r);
    RegisterPaths(r);
    RegisterBalls(r);
}

}  // namespace Orvane
