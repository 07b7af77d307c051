#pragma once
// Registers OrvaneWebSocket ("Host.Orvane.OrvaneWebSocket") with the reflection registry.
// Once per registry, after the engine's types (it derives from Engine::Behaviour).

namespace Engine {
class Registry;
}

void RegisterWebSocketTypes(Engine::Registry& registry);
