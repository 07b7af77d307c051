#pragma once
// Registers the platform services' script- and template-visible types (attribution,
// push, sharing, web view, web-host bridge) with the reflection registry (idempotent;
// registers the layers below first).

namespace Orvane {

void RegisterServicesTypes();

}  // namespace Orvane
