#pragma once
// The members a reflected type describes: fields, properties, static fields and
// properties, methods with their overloads, constructors and enum values.
//
// Every accessor works on Values. `self` is an Object value for engine objects and a
// Boxed value for structs and host classes; it may be of a type derived from the
// declaring type. Members are filled in by TypeBuilder and immutable afterwards.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/Value.h"

namespace Engine {

class Registry;
class TypeInfo;

/// A data member or a getter/setter pair of an instance.
struct InstanceMemberInfo {
    std::string name;
    TypeDesc type;
    bool readOnly = false;
    const TypeInfo* declaringType = nullptr;

    Value Get(const Value& self) const { return getter(self); }
    /// ReflectionError when read-only or when `value` does not convert to the member's type.
    void Set(const Value& self, const Value& value) const;
    /// As Set, with the value as argument 0 of `in` (through directSetter when there is one).
    void SetDirect(const Value& self, ArgumentSource& in) const;

    std::function<Value(const Value& self)> getter;
    std::function<void(const Value& self, const Value& value)> setter;  // empty when read-only
    /// Optional fast forms for callers that hold primitives (the script binder): the getter
    /// hands the value to the sink (one Add* call); the setter reads argument 0 of the source.
    /// Same checks and messages as getter/setter; empty when the member has none.
    std::function<void(const Value& self, ArgumentSink& out)> directGetter;
    std::function<void(const Value& self, ArgumentSource& in)> directSetter;
};

struct FieldInfo : InstanceMemberInfo {};
struct PropertyInfo : InstanceMemberInfo {};

/// A static data member or static property.
struct StaticMemberInfo {
    std::string name;
    TypeDesc type;
    bool readOnly = false;
    const TypeInfo* declaringType = nullptr;

    Value Get() const { return getter(); }
    void Set(const Value& value) const;

    std::function<Value()> getter;
    std::function<void(const Value& value)> setter;  // empty when read-only
};

/// One signature of a method or constructor.
struct MethodOverload {
    std::string name;
    std::vector<TypeDesc> params;
    std::vector<std::string> paramNames;  // empty, or one per parameter
    TypeDesc result;
    bool isStatic = false;
    const TypeInfo* declaringType = nullptr;

    /// How well `args` fit (0: they do not). Missing trailing arguments count as Nil;
    /// extra arguments never fit.
    int Match(std::span<const Value> args) const { return matcher(args); }
    /// Converts the arguments, calls, and converts the result (Nil for void). `self` is
    /// ignored by static overloads. ReflectionError names this signature and the argument
    /// that did not convert.
    Value Invoke(const Value& self, std::span<const Value> args) const;
    /// "(Host.Engine.Transform parent, bool worldPositionStays)"
    std::string ParamList(const Registry& registry) const;
    /// "SetParent(Host.Engine.Transform parent, bool worldPositionStays) -> void"
    std::string Signature(const Registry& registry) const;
    std::string Signature() const;

    int (*matcher)(std::span<const Value> args) = nullptr;
    std::function<Value(const Value& self, std::span<const Value> args)> invoker;
    /// Optional fast form of `invoker` for overloads whose parameters are all primitives
    /// (bool, numbers, enums, strings): reads exactly params.size() arguments from the source
    /// and hands a non-void result to the sink (one Add* call). Same conversions and
    /// ArgumentConversionErrors as `invoker`. Empty when the overload has none.
    std::function<void(const Value& self, ArgumentSource& args, ArgumentSink& result)> direct;
};

/// A method name with its overloads in registration order.
struct MethodInfo {
    std::string name;
    std::vector<MethodOverload> overloads;
    bool isStatic = false;
    const TypeInfo* declaringType = nullptr;

    /// The best overload for `args` by Match score (the first registered on ties), or null.
    const MethodOverload* Resolve(std::span<const Value> args) const;
    /// Calls the best overload; ReflectionError listing the candidate signatures when none fits.
    Value Call(const Value& self, std::span<const Value> args) const;
};

struct EnumValueInfo {
    std::string name;
    std::int64_t value = 0;
};

}  // namespace Engine
