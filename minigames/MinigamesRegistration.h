#pragma once
// The mini-games' registration steps, one per game, called in order by
// RegisterMinigamesTypes (internal to the library).

namespace Engine {
class Registry;
}

namespace Orvane {

/// The lucky wheel and its states.
void RegisterLuckyWheelTypes(Engine::Registry& r);
/// The keno ball draw: the controller and its balls.
void RegisterKenoTypes(Engine::Registry& r);
/// The plinko board: pegs, paths and balls.
void RegisterPlinkoTypes(Engine::Registry& r);

}  // namespace Orvane
