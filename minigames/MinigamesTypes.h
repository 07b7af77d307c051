#pragma once
// Registers the mini-games' script- and template-visible types with the reflection registry
// (idempotent; registers the effects library's types, and through them every layer below,
// first).

namespace Orvane {

void RegisterMinigamesTypes();

}  // namespace Orvane
