/*
 * Resolves a type name written in one of several forms to its registered type. FindTypeByAnyName
 * tries the exact forms first and only then scans the component types by short name, gathering
 * exact matches and near misses in the same pass. A single match wins; otherwise the result is
 * null and the problem text lists the candidates.
 */
#include "engine/core/ComponentTypeName.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Edits (insertions, deletions, substitutions) between two short names, case ignored.
std::size_t Distance(std::string_view a, std::string_view b) {
    const std::string x = Lower(a), y = Lower(b);
    // One row of the edit-distance table is enough: row[j] is the cost of turning the part of x
    // read so far into the first j characters of y.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            // Here row[j] is still the previous line's value (a deletion), row[j - 1] is already
            // this line's (an insertion) and diagonal is the previous line's j - 1 (a
            // substitution, free when the letters match).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

bool IsComponent(const TypeInfo* type, const TypeInfo* component) {
    return type != nullptr && component != nullptr && type->kind() == TypeKind::Class && type->IsA(*component);
}

}  // namespace

std::string_view ComponentShortName(const TypeInfo& type) {
    // "Host.Engine.UI.Button" gives "Button" after the last dot; a type without a script path is
    // cut after "::", which is two characters long.
    std::string_view s = type.scriptPath().empty() ? std::string_view(type.name()) : type.scriptPath();
    const std::size_t dot = type.scriptPath().empty() ? s.rfind("::") : s.rfind('.');
    if (dot == std::string_view::npos) return s;
    return s.substr(dot + (type.scriptPath().empty() ? 2 : 1));
}

const TypeInfo* FindTypeByAnyName(std::string_view name, bool componentsOnly, std::string& problem) {
    const Registry& registry = Registry::Instance();
    const TypeInfo* component = registry.Find<Component>();
    const TypeInfo* type = registry.FindByName(name);
    if (type == nullptr) type = registry.FindByScriptPath(name);
    if (type == nullptr) type = registry.FindByScriptPath("Host.Engine." + std::string(name));
    // An exact hit settles the search, even when it is refused for not being a component.
    if (type != nullptr) {
        if (!componentsOnly || IsComponent(type, component)) return type;
        problem = "type '" + std::string(name) + "' is not a component type";
        return nullptr;
    }
    // The short name templates use; near misses become the suggestion.
    const std::string_view shortName = name.substr(name.rfind('.') == std::string_view::npos ? 0 : name.rfind('.') + 1);
    std::vector<const TypeInfo*> matches;
    std::vector<const TypeInfo*> near;
    for (const TypeInfo* t : registry.All()) {
        if (!IsComponent(t, component)) continue;
        // One edit is allowed, or a quarter of the length for longer names: "Buton" has 5 letters,
        // so the limit is max(1, 5 / 4) = 1, and "Button" is 1 away.
        if (ComponentShortName(*t) == name) matches.push_back(t);
        else if (Distance(ComponentShortName(*t), shortName) <= std::max<std::size_t>(1, shortName.size() / 4))
            near.push_back(t);
    }
    if (matches.size() == 1) return matches.front();
    const auto list = [](const std::vector<const TypeInfo*>& types) {
        std::vector<std::string> names;
        for (const TypeInfo* t : types) names.push_back(t->DisplayName());
        std::sort(names.begin(), names.end());
        std::string out;
        for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
        return out;
    };
    if (!matches.empty()) {
        problem = "component type '" + std::string(name) + "' is ambiguous (" + list(matches) + ")";
        return nullptr;
    }
    problem = (componentsOnly ? "unknown component type '" : "unknown type '") + std::string(name) + "'";
    if (!near.empty()) problem += " (did you mean " + list(near) + "?)";
    return nullptr;
}

}  // namespace Engine
