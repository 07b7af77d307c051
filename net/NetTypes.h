#pragma once
// Registers the net library's script-facing types with the reflection registry
// (idempotent; registers the foundation's and the engine's types first).

void RegisterNetTypes();
