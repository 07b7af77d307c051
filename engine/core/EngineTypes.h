#pragma once
// Registers the engine's own types with the reflection registry (idempotent). The
// runtime calls it on construction; other libraries have their own such function.

namespace Engine {

void RegisterEngineTypes();

}  // namespace Engine
