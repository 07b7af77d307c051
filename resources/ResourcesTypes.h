#pragma once
// Registers the resources library's script-facing types with the reflection registry
// (idempotent; registers the foundation's and the engine's types first).

namespace Engine {
class Registry;
}

void RegisterResourcesTypes();

/// The resources facade, its cache entry, the image loader and the screen components that
/// name bundle assets; RegisterResourcesTypes calls it inside the library's module.
void RegisterResourcesFacadeTypes(Engine::Registry& registry);
