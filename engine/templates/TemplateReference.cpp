/*
 * Builds a Markdown page from the reflection registry, with one section per component type a
 * template can name. WriteTemplateReference picks and sorts the types, TemplateMembers lists what
 * may be set on each, MakeSample creates a live component, and Notation turns the values read from
 * it into template syntax. Members pass the same read-only and IsTemplateMember tests the planner
 * applies, so page and loader agree. Creating samples adds objects to the scene, and they are not
 * removed here.
 */
#include "engine/templates/TemplateReference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypeName.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/TemplateReader.h"

namespace Engine {
namespace {

// Whole numbers print without a decimal point: 1.0 gives 1, 0.5 stays 0.5. The size limit keeps
// the cast within long long, and the finite test keeps infinity and NaN away from it. Six digits
// hide the noise of a widened float, so 0.100000001 prints as 0.1.
std::string Number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Escapes for two readers: quotes and backslashes as in JSON, and the pipe because it would
// otherwise end the Markdown cell. The text a|b becomes "a\|b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '|') out += '\\';  // a table cell
        out += c;
    }
    return out + "\"";
}

// A value as a template would write it.
std::string Notation(const Value& value, const TypeDesc& type, const Registry& registry, int depth = 0) {
    // Only boxed structs recurse, one level per nesting; a value four structs deep becomes dots.
    if (depth > 3) return "...";
    switch (value.kind()) {
        case ValueKind::Nil: return "null";
        case ValueKind::Bool: return value.AsBool() ? "true" : "false";
        case ValueKind::Int:
            // An enum prints the first name whose number matches. If the type does not resolve or
            // no name matches, the plain number is written, which a template accepts as well.
            if (type.kind() == TypeDescKind::Enum)
                if (const TypeInfo* e = type.Resolve(registry))
                    for (const EnumValueInfo& v : e->EnumValues())
                        if (v.value == value.AsInt()) return Quoted(v.name);
            return std::to_string(value.AsInt());
        case ValueKind::Float: return Number(value.AsFloat());
        case ValueKind::String: return Quoted(value.AsString());
        case ValueKind::Object: return value.ObjectOrNull() ? "(an object)" : "null";
        case ValueKind::List: {
            if (value.AsList().empty()) return "[]";
            std::string count = "[";  // appended, as below
            count += std::to_string(value.AsList().size());
            return count + " items]";
        }
        case ValueKind::Map: return "{}";
        case ValueKind::Function: return "null";
        case ValueKind::Boxed: {
            // A struct is written as an array of its fields in AllFields order, so a boxed value
            // with fields 0 and 1 gives [0, 1].
            const TypeInfo* boxed = value.BoxedType();
            if (!boxed) return "?";
            std::string out = "[";
            const std::vector<const FieldInfo*> fields = boxed->AllFields();
            for (std::size_t i = 0; i < fields.size(); ++i)
                out += (i ? ", " : "") + Notation(fields[i]->Get(value), fields[i]->type, registry, depth + 1);
            return out + "]";
        }
    }
    return "?";
}

// The members a template may set, the base's first.
std::vector<const InstanceMemberInfo*> TemplateMembers(const TypeInfo& type, const detail::CoreTypes& core) {
    // Collected from the type up to its topmost base, then reversed. Within each type the fields
    // come before the properties.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t != nullptr; t = t->base()) chain.push_back(t);
    std::reverse(chain.begin(), chain.end());
    std::vector<const InstanceMemberInfo*> members;
    for (const TypeInfo* t : chain) {
        for (const FieldInfo& f : t->fields())
            if (!f.readOnly && detail::IsTemplateMember(f, core)) members.push_back(&f);
        for (const PropertyInfo& p : t->properties())
            if (!p.readOnly && detail::IsTemplateMember(p, core)) members.push_back(&p);
    }
    return members;
}

// A fresh component of `type` for its defaults, as a template finds it: on an inactive
// object, so that its Awake (which may load assets or look up the scene) has not run.
// Null when none can be made here.
Component* MakeSample(const TypeInfo& type, const detail::CoreTypes& core) {
    // A new object is made for each call. It must be deactivated before AddComponent, or the
    // component would be added to an active object and could wake up. The Rect kind lets one
    // object serve both Transform types, since a RectTransform is also a Transform.
    try {
        SceneObject* object = SceneObject::Create("template reference", SceneObject::TransformKind::Rect);
        object->SetActive(false);
        if (&type == core.transform || &type == core.rectTransform) return object->transform();
        return object->AddComponent(type);
    } catch (const std::exception&) {
        // Some types may fail to construct here; null makes the caller show dashes instead of
        // abandoning the page.
        return nullptr;
    }
}

}  // namespace

// The core types come from Registry::Instance(), and the code below compares them by address with
// types from the registry argument, so pass that same registry.
std::string WriteTemplateReference(const Registry& registry) {
    const detail::CoreTypes core = detail::FindCoreTypes();
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : registry.All()) {
        if (t->kind() != TypeKind::Class || !core.component || !t->IsA(*core.component)) continue;
        // The two Transform types are let in by name because a template configures them without
        // adding them, so they need no factory.
        if (t->AddComponentFactory() || t == core.transform || t == core.rectTransform) types.push_back(t);
    }
    // The display name breaks ties between equal short names, so the order does not depend on how
    // the registry lists its types.
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) {
        return ComponentShortName(*a) != ComponentShortName(*b) ? ComponentShortName(*a) < ComponentShortName(*b)
                                                                : a->DisplayName() < b->DisplayName();
    });

    std::string out =
        "# Template components\n\n"
        "Written by `orvane --api=templates` from the host's reflection registry (the build keeps\n"
        "this file up to date). Each component is named in a template's `\"type\"` by its short name\n"
        "(or its full script name); the tables list what a template may set, with the value a new\n"
        "component has. Vectors and colours are arrays (`[x, y]`, `[r, g, b, a]`), enumerations\n"
        "their value's name, object references `{\"ref\": \"Path/To/Object\", \"component\": \"Type\"}`\n"
        "and assets `{\"bundle\": \"name\", \"asset\": \"name\"}`. See content-format.md.\n";
    for (const TypeInfo* type : types) {
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "text" + a temporary.
        out += "\n## ";
        out += ComponentShortName(*type);
        out += "\n\n`" + type->DisplayName() + "`";
        if (type->base()) out += ", a `" + type->base()->DisplayName() + "`";
        out += "\n\n";
        const std::vector<const InstanceMemberInfo*> members = TemplateMembers(*type, core);
        if (members.empty()) {
            out += "No settable fields.\n";
            continue;
        }
        Component* sample = MakeSample(*type, core);
        out += "| Field | Type | Default |\n|---|---|---|\n";
        for (const InstanceMemberInfo* member : members) {
            // The dash remains when there is no sample or when reading the member throws, so one
            // failing getter costs a single cell and the other rows keep their defaults.
            std::string value = "—";
            if (sample) {
                try {
                    value = Notation(member->Get(Value(static_cast<Object*>(sample))), member->type, registry);
                } catch (const std::exception&) {
                }
            }
            out += "| `" + member->name + "` | " + member->type.ToString(registry) + " | `" + value + "` |\n";
        }
    }
    return out;
}

}  // namespace Engine
