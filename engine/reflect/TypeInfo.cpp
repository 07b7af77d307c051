/*
 * Finds reflected members and relates a type to its bases. The member lookups walk base_ upward
 * from the type itself and scan each type's own vector in order, so a derived member hides a base
 * member of the same name. The pointers they return refer into those vectors and would dangle if a
 * vector grew afterwards. AllFields reverses the walk, and UnboxAs follows it while adjusting an
 * object pointer.
 */
#include "engine/reflect/TypeInfo.h"

#include <algorithm>

namespace Engine {

std::string_view TypeKindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Class: return "class";
        case TypeKind::HostClass: return "hostclass";
        case TypeKind::Struct: return "struct";
        case TypeKind::Enum: return "enum";
        case TypeKind::Static: return "static";
    }
    return "?";
}

TypeInfo::TypeInfo(std::type_index cppType, std::string name, TypeKind kind)
    : cppType_(cppType), name_(std::move(name)), kind_(kind) {
    // Constructors are held as a static method named after the type. The member name_ is read
    // because the parameter has already been moved from.
    constructors_.name = name_;
    constructors_.isStatic = true;
    constructors_.declaringType = this;
}

// Compares addresses, so each type must be represented by a single TypeInfo. A type counts as
// being itself.
bool TypeInfo::IsA(const TypeInfo& other) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

namespace {
template <class Member>
const Member* FindIn(const std::vector<Member>& members, std::string_view name) noexcept {
    const auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
    return it == members.end() ? nullptr : &*it;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->fields_, name)) return m;
    return nullptr;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->properties_, name)) return m;
    return nullptr;
}

// The first type that has the name ends the search; overloads held under that name on a base are
// not merged in.
const MethodInfo* TypeInfo::FindMethod(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->methods_, name)) return m;
    return nullptr;
}

const MethodInfo* TypeInfo::FindStaticMethod(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->staticMethods_, name)) return m;
    return nullptr;
}

const StaticMemberInfo* TypeInfo::FindStaticField(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->staticFields_, name)) return m;
    return nullptr;
}

const StaticMemberInfo* TypeInfo::FindStaticProperty(std::string_view name) const noexcept {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (const auto* m = FindIn(t->staticProperties_, name)) return m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const FieldInfo*> all;
    // For C deriving from B deriving from A, chain is {C, B, A}, and reading it backwards lists
    // A's fields first. Unlike FindField, this keeps a base field that a derived field hides.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields_) all.push_back(&f);
    return all;
}

Value TypeInfo::Construct(std::span<const Value> args) const {
    if (constructors_.overloads.empty()) throw ReflectionError(DisplayName() + " has no constructor");
    // The nil Value fills the receiver's place, as constructors are static.
    return constructors_.Call(Value(), args);
}

const EnumValueInfo* TypeInfo::FindEnumValue(std::string_view name) const noexcept { return FindIn(enumValues_, name); }

namespace detail {
// Returns null when target is not on the box's base chain.
void* UnboxAs(const BoxedValue& box, std::type_index target) noexcept {
    void* p = box.object.get();
    for (const TypeInfo* t = box.type; t; t = t->base()) {
        if (t->cppType() == target) return p;
        // Uses the current type's conversion before the loop steps to its base, because a base
        // subobject may lie at another address. If B sits 8 bytes into D, a D at 1000 becomes 1008
        // just before B is compared.
        p = t->UpcastToBase(p);
    }
    return nullptr;
}
}  // namespace detail

}  // namespace Engine
