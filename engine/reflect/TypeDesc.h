#pragma once
// The declared type of a parameter, field, property or result, as the registry records it.
//
// A TypeDesc is printable ("int", "uint16", "string", "bytes", "Host.Engine.Vector3",
// "list<int>", "map<string, int>", "int?", "function(int, bytes)", "function(int) -> bool")
// and comparable.
// Registered types are kept by their C++ type and resolved when printed, so a member may
// name a type that is registered after it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Engine {

class Registry;
class TypeInfo;

enum class TypeDescKind : std::uint8_t {
    Void,      // no value (results only)
    Any,       // a Value passed through as it is
    Bool,
    Int,       // label names the width: "int8", "uint8", "int16", "uint16", "int", "uint32", "int64", "uint64"
    Float,     // label "float" or "double"
    String,
    Bytes,     // a byte array; crosses as a string
    Object,    // an engine object (cppType: its class)
    Boxed,     // a struct or host class (cppType: its class)
    Enum,      // an enumeration (cppType: the enum)
    List,      // element()
    Optional,  // element() or nil
    Function,  // params() and result()
    Map,       // string keys, element() values
};

class TypeDesc {
public:
    /// Void.
    TypeDesc() = default;

    /// Void, Any, Bool, String, Bytes, or Int/Float with their label (which must be a literal).
    static TypeDesc Primitive(TypeDescKind kind, std::string_view label = {});
    /// Object, Boxed or Enum of the C++ type `type`.
    static TypeDesc Named(TypeDescKind kind, const std::type_info& type);
    static TypeDesc ListOf(TypeDesc element);
    /// A map with string keys and `value` values.
    static TypeDesc MapOf(TypeDesc value);
    static TypeDesc OptionalOf(TypeDesc element);
    static TypeDesc FunctionOf(TypeDesc result, std::vector<TypeDesc> params);

    TypeDescKind kind() const noexcept { return kind_; }
    bool IsVoid() const noexcept { return kind_ == TypeDescKind::Void; }
    /// Int/Float width label; empty for other kinds.
    std::string_view label() const noexcept { return label_; }
    /// The C++ type of Object, Boxed and Enum descriptions, else null.
    const std::type_info* cppType() const noexcept { return cpp_; }
    /// The registered type (Object, Boxed, Enum), or null when not registered.
    const TypeInfo* Resolve(const Registry& registry) const;
    const TypeInfo* Resolve() const;

    /// List/Optional element; the value type of a Map.
    const TypeDesc& element() const;
    /// Function result.
    const TypeDesc& result() const;
    /// Function parameters.
    std::span<const TypeDesc> params() const;

    /// Registered types print as their script path (or registered name when they have no
    /// path), other C++ types by their demangled name.
    std::string ToString(const Registry& registry) const;
    std::string ToString() const;

    friend bool operator==(const TypeDesc& a, const TypeDesc& b);

private:
    TypeDescKind kind_ = TypeDescKind::Void;
    std::string_view label_;
    const std::type_info* cpp_ = nullptr;
    // List/Optional/Map: {element}; Function: {result, params...}.
    std::shared_ptr<const std::vector<TypeDesc>> children_;
};

}  // namespace Engine
