#pragma once
// Registers the resources library's script-facing types with the reflection registry
// (idempotent; registers the foundation's and the engine's types first).

void RegisterResourcesTypes();
