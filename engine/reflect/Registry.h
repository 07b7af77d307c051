#pragma once
// The process-wide table of reflected host types.
//
// Each library has one registration function that adds its types in base-first order
// (a type's .cpp holds e.g. `void RegisterTransformType(Registry&)`); the functions are
// idempotent through BeginModule, so the app, tests and tools may all call them. Nothing
// registers from static initialisers. Registration and lookups run on the main thread;
// once registration is done the table is immutable and lookups are safe anywhere.
//
// Types are added through TypeBuilder (engine/reflect/TypeBuilder.h):
//
//     registry.Add<Transform>("Engine::Transform", TypeKind::Class)
//         .ScriptPath("Host.Engine.Transform")
//         .Base<Component>()
//         .Property("position", &Transform::GetPosition, &Transform::SetPosition)
//         .Method("SetParent", &Transform::SetParent, {"parent", "worldPositionStays"});
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeInfo.h"

namespace Engine {

class Object;
template <class T>
class TypeBuilder;

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    /// The table that conversions, Object::GetTypeInfo and TypeOf use.
    static Registry& Instance();

    /// Starts describing T (defined in TypeBuilder.h). ReflectionError when T, its name,
    /// or later its script path is already registered; ArgumentError when `kind` does not
    /// fit T (Class needs an Engine::Object, Enum an enum, Struct/HostClass a plain class).
    template <class T>
    TypeBuilder<T> Add(std::string name, TypeKind kind);

    /// Adds members to T's registered entry from another module (extension methods, e.g.
    /// the tween shortcuts on Transform): a builder on the existing entry. Member names are
    /// checked as in Add; NotFoundError when T is not registered. Registration time, main
    /// thread; a script state opened before sees the new members on their first use.
    template <class T>
    TypeBuilder<T> Extend();

    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* FindByName(std::string_view name) const;
    const TypeInfo* FindByScriptPath(std::string_view path) const;
    /// Every type, in registration order.
    std::vector<const TypeInfo*> All() const;

    /// The registered type of `object`'s dynamic class or, when that is not registered, of
    /// its nearest registered Class ancestor; null when none is.
    const TypeInfo* NearestType(const Object& object) const;

    /// True the first time `module` is named: registration functions return at once otherwise.
    bool BeginModule(std::string_view module);

    /// For TypeBuilder: a new, empty entry.
    TypeInfo& CreateType(std::type_index type, std::string name, TypeKind kind);
    /// For TypeBuilder: sets and indexes the script path.
    void SetScriptPath(TypeInfo& type, std::string path);

private:
    template <class T>
    friend class TypeBuilder;
    void ForgetNearestTypes() const;

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::string, TypeInfo*, std::less<>> byScriptPath_;
    std::set<std::string, std::less<>> modules_;
    mutable std::mutex nearestMutex_;
    mutable std::unordered_map<std::type_index, const TypeInfo*> nearest_;
};

/// T's registered type in Registry::Instance(); NotFoundError "type not registered: <name>".
template <class T>
const TypeInfo& TypeOf() {
    return detail::CachedTypeOf<T>();
}

/// Registry::Instance().NearestType(object).
const TypeInfo* NearestType(const Object& object);

/// Registers the math value types (Vector2, Vector3, Vector4, Quaternion, Color, Rect).
void RegisterMathTypes(Registry& registry);

}  // namespace Engine
