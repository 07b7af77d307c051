#pragma once
// Registers the screen library's script- and template-visible types (the screen adapter
// and the UI helpers) with the reflection registry (idempotent; registers the layers
// below first).

namespace Orvane {

void RegisterScreenTypes();

}  // namespace Orvane
