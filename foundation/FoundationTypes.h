#pragma once
// Registers the foundation library's script-facing types with the reflection registry
// (idempotent; registers the engine's types first).

void RegisterFoundationTypes();
