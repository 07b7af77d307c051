#pragma once
// Registers the script library's script-facing types with the reflection registry
// (idempotent; registers the resources', net's, foundation's and engine's types first) and
// adds the script-only members (those taking or returning Lua values) to the binder.

void RegisterScriptTypes();
