#pragma once
// Registers the effects library's script- and template-visible types with the reflection
// registry (idempotent; registers the script host's types, and through them every layer
// below, first).

namespace Orvane {

void RegisterEffectsTypes();

}  // namespace Orvane
