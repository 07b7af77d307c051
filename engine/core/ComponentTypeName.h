#pragma once
// One naming scheme for component types wherever a name is taken (templates, GetComponent,
// AddComponent): the registered name ("Engine::Button"), the script path
// ("Host.Engine.UI.Button"), the script path below Host.Engine ("UI.Button"), or the short
// name templates use ("Button") when exactly one component type has it. An unknown name
// gets the nearest full script names as a suggestion.
#include <string>
#include <string_view>

namespace Engine {

class TypeInfo;

/// The last part of a type's script path (of its registered name when it has none).
std::string_view ComponentShortName(const TypeInfo& type);

/// The type named `name` in any of the forms above; null with `problem` set ("unknown type
/// 'Buton' (did you mean Host.Engine.UI.Button?)", ambiguous short names, or a type that is
/// not a component when `componentsOnly`).
const TypeInfo* FindTypeByAnyName(std::string_view name, bool componentsOnly, std::string& problem);

}  // namespace Engine
