#pragma once
// Registers the boot library's script-facing types with the reflection registry
// (idempotent; registers the script host's, resources', net and engine types first).

void RegisterBootTypes();
