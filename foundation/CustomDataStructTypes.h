#pragma once
// Registers the custom data structures (Host.CustomDataStruct.*) for scripts.
namespace Engine {
class Registry;
}

void RegisterCustomDataStructTypes(Engine::Registry& registry);
