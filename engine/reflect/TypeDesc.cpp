/*
 * Builds, inspects, prints and compares descriptions of declared types. The factories fill in a
 * default description: a primitive carries a label, a named type the address of its
 * std::type_info, and a compound type a child vector that element(), result() and params() read
 * back. That vector is const and shared, so copying a nested description only adds a reference.
 * ToString and operator== both recurse through the children.
 */
#include "engine/reflect/TypeDesc.h"

#include <typeindex>

#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeName.h"

namespace Engine {

// Only the view is stored, so the label's characters must outlive every copy of the description.
TypeDesc TypeDesc::Primitive(TypeDescKind kind, std::string_view label) {
    TypeDesc d;
    d.kind_ = kind;
    d.label_ = label;
    return d;
}

TypeDesc TypeDesc::Named(TypeDescKind kind, const std::type_info& type) {
    TypeDesc d;
    d.kind_ = kind;
    d.cpp_ = &type;
    return d;
}

TypeDesc TypeDesc::ListOf(TypeDesc element) {
    TypeDesc d;
    d.kind_ = TypeDescKind::List;
    // The vector copies its element out of the initializer list; for a nested type that copy just
    // shares the existing children.
    d.children_ = std::make_shared<const std::vector<TypeDesc>>(std::vector<TypeDesc>{std::move(element)});
    return d;
}

TypeDesc TypeDesc::OptionalOf(TypeDesc element) {
    // List, Optional and Map share the one-child layout that element() expects, so only the kind
    // has to change.
    TypeDesc d = ListOf(std::move(element));
    d.kind_ = TypeDescKind::Optional;
    return d;
}

TypeDesc TypeDesc::MapOf(TypeDesc value) {
    TypeDesc d = ListOf(std::move(value));
    d.kind_ = TypeDescKind::Map;
    return d;
}

TypeDesc TypeDesc::FunctionOf(TypeDesc result, std::vector<TypeDesc> params) {
    std::vector<TypeDesc> children;
    children.reserve(params.size() + 1);
    // The result always takes slot 0, even when void: function(int, bytes) -> bool is stored as
    // {bool, int, bytes}.
    children.push_back(std::move(result));
    for (auto& p : params) children.push_back(std::move(p));
    TypeDesc d;
    d.kind_ = TypeDescKind::Function;
    d.children_ = std::make_shared<const std::vector<TypeDesc>>(std::move(children));
    return d;
}

const TypeInfo* TypeDesc::Resolve(const Registry& registry) const {
    // Primitive and compound descriptions have no cpp_, so they give null without a lookup.
    return cpp_ ? registry.Find(std::type_index(*cpp_)) : nullptr;
}

const TypeInfo* TypeDesc::Resolve() const { return Resolve(Registry::Instance()); }

// The reference points into the shared child vector and lasts only as long as some description
// holds that vector.
const TypeDesc& TypeDesc::element() const {
    if ((kind_ != TypeDescKind::List && kind_ != TypeDescKind::Optional && kind_ != TypeDescKind::Map) || !children_)
        throw ReflectionError("type description has no element type");
    return (*children_)[0];
}

const TypeDesc& TypeDesc::result() const {
    if (kind_ != TypeDescKind::Function || !children_) throw ReflectionError("type description is not a function");
    return (*children_)[0];
}

// A non-function yields an empty span, where result() throws. Skipping slot 0 is valid because
// FunctionOf always stores a result there.
std::span<const TypeDesc> TypeDesc::params() const {
    if (kind_ != TypeDescKind::Function || !children_) return {};
    return std::span<const TypeDesc>(*children_).subspan(1);
}

std::string TypeDesc::ToString(const Registry& registry) const {
    switch (kind_) {
        case TypeDescKind::Void: return "void";
        case TypeDescKind::Any: return "any";
        case TypeDescKind::Bool: return "bool";
        case TypeDescKind::Int:
        case TypeDescKind::Float: return std::string(label_);
        case TypeDescKind::String: return "string";
        case TypeDescKind::Bytes: return "bytes";
        case TypeDescKind::Object:
        case TypeDescKind::Boxed:
        case TypeDescKind::Enum: {
            if (const TypeInfo* type = Resolve(registry)) return type->DisplayName();
            // cpp_ must be set by now; Named() does that.
            return ReadableTypeName(*cpp_);
        }
        case TypeDescKind::List: return "list<" + element().ToString(registry) + ">";
        case TypeDescKind::Map: return "map<string, " + element().ToString(registry) + ">";
        case TypeDescKind::Optional: return element().ToString(registry) + "?";
        case TypeDescKind::Function: {
            std::string text = "function(";
            bool first = true;
            for (const TypeDesc& p : params()) {
                if (!first) text += ", ";
                first = false;
                text += p.ToString(registry);
            }
            text += ")";
            // A void result is left out, so function(int) ends at the parenthesis.
            if (!result().IsVoid()) text += " -> " + result().ToString(registry);
            return text;
        }
    }
    return "?";
}

std::string TypeDesc::ToString() const { return ToString(Registry::Instance()); }

bool operator==(const TypeDesc& a, const TypeDesc& b) {
    if (a.kind_ != b.kind_ || a.label_ != b.label_) return false;
    // Both or neither must have a C++ type before the next line dereferences the two pointers.
    // That line compares the type_info objects, not their addresses, since one type may have
    // several such objects.
    if ((a.cpp_ == nullptr) != (b.cpp_ == nullptr)) return false;
    if (a.cpp_ && *a.cpp_ != *b.cpp_) return false;
    // Covers copies sharing one vector as well as two descriptions without children.
    if (a.children_ == b.children_) return true;
    if (!a.children_ || !b.children_) return false;
    return *a.children_ == *b.children_;
}

}  // namespace Engine
