#pragma once
// Registers the slot reel and symbol types with the reflection registry (idempotent;
// registers the effects library's types, and through them every layer below, first).

namespace Orvane {

void RegisterSlotsTypes();

}  // namespace Orvane
