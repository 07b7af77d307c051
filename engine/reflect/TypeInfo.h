#pragma once
// The reflected description of one host type.
//
// A TypeInfo names the type (its C++-style name and the path scripts reach it by), says
// how values of it cross (TypeKind), links its base, and lists its own members in
// declaration order. The Find* lookups search the base chain, nearest type first.
// TypeInfos live in a Registry and are immutable once registration is done.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/Value.h"

namespace Engine {

class Object;
class Registry;
namespace detail {
struct TypeEditor;
}

enum class TypeKind : std::uint8_t {
    Class,      // engine object derived from Engine::Object, referenced through Ref
    HostClass,  // plain host class shared through std::shared_ptr (owned by its script userdata)
    Struct,     // value type, copied
    Enum,       // enumeration, crosses as Int
    Static,     // only static members
};

/// "class", "hostclass", "struct", "enum", "static".
std::string_view TypeKindName(TypeKind kind);

/// Adds the component type to a scene object and returns the new component.
using ComponentFactory = std::function<Object*(Object& sceneObject)>;

class TypeInfo {
public:
    TypeInfo(std::type_index cppType, std::string name, TypeKind kind);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    /// C++-style full name ("Engine::Transform", "Orvane::ResourcesManager").
    const std::string& name() const noexcept { return name_; }
    /// Script path ("Host.Engine.Transform"); empty when scripts do not see the type.
    const std::string& scriptPath() const noexcept { return scriptPath_; }
    /// The script path, or the name when there is none; what messages and listings print.
    const std::string& DisplayName() const noexcept { return scriptPath_.empty() ? name_ : scriptPath_; }
    TypeKind kind() const noexcept { return kind_; }
    const TypeInfo* base() const noexcept { return base_; }
    std::type_index cppType() const noexcept { return cppType_; }

    /// True when this is `other` or derives from it through the registered base chain.
    bool IsA(const TypeInfo& other) const noexcept;

    // Own members, in declaration order.
    const std::vector<FieldInfo>& fields() const noexcept { return fields_; }
    const std::vector<PropertyInfo>& properties() const noexcept { return properties_; }
    const std::vector<MethodInfo>& methods() const noexcept { return methods_; }
    const std::vector<MethodInfo>& staticMethods() const noexcept { return staticMethods_; }
    const std::vector<StaticMemberInfo>& staticFields() const noexcept { return staticFields_; }
    const std::vector<StaticMemberInfo>& staticProperties() const noexcept { return staticProperties_; }

    // Lookups through the base chain; null when absent.
    const FieldInfo* FindField(std::string_view name) const noexcept;
    const PropertyInfo* FindProperty(std::string_view name) const noexcept;
    const MethodInfo* FindMethod(std::string_view name) const noexcept;
    const MethodInfo* FindStaticMethod(std::string_view name) const noexcept;
    const StaticMemberInfo* FindStaticField(std::string_view name) const noexcept;
    const StaticMemberInfo* FindStaticProperty(std::string_view name) const noexcept;

    /// Every field of the type: the base's first, then its own. For the template loader and
    /// the cloner.
    std::vector<const FieldInfo*> AllFields() const;

    /// Constructor overloads (static, returning the new value); empty when not constructible.
    const MethodInfo& Constructors() const noexcept { return constructors_; }
    bool IsConstructible() const noexcept { return !constructors_.overloads.empty(); }
    /// Calls the best-fitting constructor.
    Value Construct(std::span<const Value> args) const;

    const std::vector<EnumValueInfo>& EnumValues() const noexcept { return enumValues_; }
    const EnumValueInfo* FindEnumValue(std::string_view name) const noexcept;

    /// For component types: adds one to a scene object. May be empty.
    const ComponentFactory& AddComponentFactory() const noexcept { return factory_; }

    /// `object` (an instance of this type) seen as an instance of base(); identity when
    /// there is no base.
    void* UpcastToBase(void* object) const noexcept { return upcast_ ? upcast_(object) : object; }
    /// For Class types: whether `object` is an instance of this type (dynamic_cast).
    bool IsInstance(const Object& object) const noexcept { return isInstance_ && isInstance_(object); }

private:
    friend struct detail::TypeEditor;
    friend class Registry;

    std::type_index cppType_;
    std::string name_;
    std::string scriptPath_;
    TypeKind kind_;
    const TypeInfo* base_ = nullptr;
    void* (*upcast_)(void*) = nullptr;
    bool (*isInstance_)(const Object&) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<PropertyInfo> properties_;
    std::vector<MethodInfo> methods_;
    std::vector<MethodInfo> staticMethods_;
    std::vector<StaticMemberInfo> staticFields_;
    std::vector<StaticMemberInfo> staticProperties_;
    MethodInfo constructors_;
    std::vector<EnumValueInfo> enumValues_;
    ComponentFactory factory_;
};

}  // namespace Engine
