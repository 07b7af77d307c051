#pragma once
// The script surface as text, for `orvane --api` and the API reference.
#include <string>

namespace Engine {

class Registry;

/// Every type sorted by script path (types without one by name): a header line
/// "class Host.Engine.Transform : Host.Engine.Component", then one line per own member
/// in declaration order, grouped as constructors, fields, properties, methods (one line
/// per overload), static fields, static properties, static methods and enum values:
///
///     class Host.Engine.Transform : Host.Engine.Component
///       field localPosition: Host.Engine.Vector3
///       property childCount: int (read-only)
///       method SetParent(Host.Engine.Transform parent, bool worldPositionStays) -> void
///       static method Find(string name) -> Host.Engine.Transform
std::string DumpApi(const Registry& registry);

}  // namespace Engine
