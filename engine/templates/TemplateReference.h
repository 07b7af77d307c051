#pragma once
// The template reference (`orvane --api=templates`, docs/templates.md): every component type
// a template can hold, by the short name templates use, with each member a template may set,
// its type and the value a fresh component has (in the template's own notation: [x, y] for
// vectors, enum names, null for object references). Read from the reflection registry, so it
// cannot go stale. Needs a runtime: the defaults are read from components made for the
// purpose (on objects left in the active scene).
#include <string>

namespace Engine {

class Registry;

std::string WriteTemplateReference(const Registry& registry);

}  // namespace Engine
