#pragma once
// Conversions between C++ types and Values.
//
// ValueTraits<T> converts one C++ type both ways:
//   static Value To(T)                 C++ -> Value
//   static T From(const Value&)        Value -> C++; ReflectionError naming the expected and actual kind
//   static int Match(const Value&)     how well a Value converts (MatchScore; 0 = it cannot)
//   static TypeDesc Desc()             the declared type, for signatures and listings
//
// Supported: bool; every integer type (range-checked; a Float with an integral value is
// accepted); float, double; enums (as Int); std::string, std::string_view, const char*;
// std::vector<std::uint8_t> and std::span<const std::uint8_t> as bytes (String);
// T* and Ref<T> for engine objects (Object; dynamic_cast checked; Nil is null; a freed
// object reads Nil); registered structs and host classes by value, by reference and as
// std::shared_ptr<T> (Boxed); std::vector<T> and std::span<const T> (List);
// std::map<std::string, T> and std::unordered_map<std::string, T> (Map, in key order; an
// empty List converts too, since an empty script table reads as one); std::optional<T> (Nil or T); std::function<R(A...)> both ways (Function; an empty
// function is Nil); Value itself (passed through).
//
// A Function value made from a DirectFunction (the script binder's) converts to a
// std::function whose calls hand bools, numbers, strings and byte arrays over directly.
//
// Member invocation (the detail::Invoker below) converts each argument with ArgConv<P>,
// which also covers reference parameters: const T& binds to the boxed value without a
// copy, T& to an engine object or a boxed value refers to the original. Results of
// reference type are converted like values: T& to an engine object becomes the object,
// T& to any other class is copied into a new box (so a chaining `X& Write(...)` of a
// host class needs a lambda that returns void or the shared_ptr).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FunctionTraits.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/Value.h"

namespace Engine {

/// Match scores for overload resolution; an overload's score adds its arguments' scores.
namespace MatchScore {
inline constexpr int None = 0;     // cannot convert
inline constexpr int Any = 1;      // taken as a plain Value
inline constexpr int Convert = 2;  // taken with a conversion: Int as float, integral Float as int, Nil as null
inline constexpr int Exact = 3;    // the parameter's own kind
}  // namespace MatchScore

template <class T>
struct ValueTraits;

namespace detail {

template <class T>
inline constexpr bool IsEngineObject = std::is_base_of_v<Object, std::remove_cv_t<T>>;

[[noreturn]] void ThrowMismatch(const TypeDesc& expected, const Value& actual);
[[noreturn]] void ThrowBadSelf(const std::type_info& expected, const Value& self);
[[noreturn]] void ThrowNotIntegral(const Value& actual, std::string_view label);
[[noreturn]] void ThrowElement(std::size_t index, const ReflectionError& error);
[[noreturn]] void ThrowEntry(const std::string& key, const ReflectionError& error);

/// An integral number read from a Value: `big` holds values of 2^63 and above in `u`.
struct IntegerArg {
    int score = MatchScore::None;
    bool big = false;
    std::int64_t s = 0;
    std::uint64_t u = 0;
};
IntegerArg ReadInteger(const Value& v) noexcept;

template <class T>
constexpr std::string_view IntLabel() {
    if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return "int8";
        else if constexpr (sizeof(T) == 2) return "int16";
        else if constexpr (sizeof(T) == 4) return "int";
        else return "int64";
    } else {
        if constexpr (sizeof(T) == 1) return "uint8";
        else if constexpr (sizeof(T) == 2) return "uint16";
        else if constexpr (sizeof(T) == 4) return "uint32";
        else return "uint64";
    }
}

/// Raised while converting an argument; the member being called adds its signature.
class ArgumentConversionError : public ReflectionError {
public:
    ArgumentConversionError(std::size_t index, std::string detail);
    std::size_t index() const noexcept { return index_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    std::size_t index_;
    std::string detail_;
};

/// True for class types that cross as Boxed values (the primary ValueTraits).
template <class D>
constexpr bool IsBoxedClass() {
    if constexpr (!std::is_class_v<D> || IsEngineObject<D>) return false;
    else return requires { ValueTraits<D>::boxed; };
}

}  // namespace detail

/// Registered structs, host classes and move-only result types: Boxed.
template <class T>
struct ValueTraits {
    static_assert(std::is_class_v<T> && !detail::IsEngineObject<T>,
                  "no Value conversion for this type (engine objects cross as T* or Ref<T>)");
    static constexpr bool boxed = true;

    static Value To(T value) { return Value::Box<T>(std::move(value)); }
    static T From(const Value& v)
        requires std::is_copy_constructible_v<T>
    {
        return Reference(v);
    }
    /// The boxed object itself.
    static T& Reference(const Value& v) {
        if (T* p = v.Unbox<T>()) return *p;
        detail::ThrowMismatch(Desc(), v);
    }
    static int Match(const Value& v) noexcept { return v.Unbox<T>() ? MatchScore::Exact : MatchScore::None; }
    static TypeDesc Desc() { return TypeDesc::Named(TypeDescKind::Boxed, typeid(T)); }
};

template <>
struct ValueTraits<bool> {
    static Value To(bool v) noexcept { return Value(v); }
    static bool From(const Value& v) { return v.AsBool(); }
    static int Match(const Value& v) noexcept {
        return v.kind() == ValueKind::Bool ? MatchScore::Exact : MatchScore::None;
    }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::Bool); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct ValueTraits<T> {
    static Value To(T v) { return Value(v); }
    static T From(const Value& v) {
        const detail::IntegerArg a = detail::ReadInteger(v);
        if (a.score == MatchScore::None) {
            if (v.kind() == ValueKind::Float) detail::ThrowNotIntegral(v, detail::IntLabel<T>());
            detail::ThrowMismatch(Desc(), v);
        }
        if (!Fits(a))
            detail::ThrowIntegerRange((a.big ? std::to_string(a.u) : std::to_string(a.s)) + " for " +
                                      std::string(detail::IntLabel<T>()));
        return a.big ? static_cast<T>(a.u) : static_cast<T>(a.s);
    }
    static int Match(const Value& v) noexcept {
        const detail::IntegerArg a = detail::ReadInteger(v);
        return a.score != MatchScore::None && Fits(a) ? a.score : MatchScore::None;
    }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::Int, detail::IntLabel<T>()); }

private:
    static bool Fits(const detail::IntegerArg& a) noexcept {
        return a.big ? std::in_range<T>(a.u) : std::in_range<T>(a.s);
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct ValueTraits<T> {
    static Value To(T v) noexcept { return Value(v); }
    static T From(const Value& v) { return static_cast<T>(v.AsFloat()); }
    static int Match(const Value& v) noexcept {
        switch (v.kind()) {
            case ValueKind::Float: return MatchScore::Exact;
            case ValueKind::Int: return MatchScore::Convert;
            default: return MatchScore::None;
        }
    }
    static TypeDesc Desc() {
        return TypeDesc::Primitive(TypeDescKind::Float, sizeof(T) == sizeof(float) ? "float" : "double");
    }
};

template <class T>
    requires std::is_enum_v<T>
struct ValueTraits<T> {
    using Underlying = std::underlying_type_t<T>;
    static Value To(T v) { return Value(static_cast<Underlying>(v)); }
    static T From(const Value& v) {
        if (v.kind() != ValueKind::Int && v.kind() != ValueKind::Float) detail::ThrowMismatch(Desc(), v);
        return static_cast<T>(ValueTraits<Underlying>::From(v));
    }
    static int Match(const Value& v) noexcept { return ValueTraits<Underlying>::Match(v); }
    static TypeDesc Desc() { return TypeDesc::Named(TypeDescKind::Enum, typeid(T)); }
};

template <>
struct ValueTraits<std::string> {
    static Value To(std::string v) noexcept { return Value(std::move(v)); }
    static std::string From(const Value& v) { return v.AsString(); }
    static int Match(const Value& v) noexcept {
        return v.kind() == ValueKind::String ? MatchScore::Exact : MatchScore::None;
    }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::String); }
};

/// Views into the Value's string: valid while that Value lives (the whole call).
template <>
struct ValueTraits<std::string_view> {
    static Value To(std::string_view v) { return Value(v); }
    static std::string_view From(const Value& v) { return v.AsString(); }
    static int Match(const Value& v) noexcept { return ValueTraits<std::string>::Match(v); }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::String); }
};

template <>
struct ValueTraits<const char*> {
    static Value To(const char* v) { return v ? Value(v) : Value(); }
    static const char* From(const Value& v) { return v.IsNil() ? nullptr : v.AsString().c_str(); }
    static int Match(const Value& v) noexcept {
        if (v.IsNil()) return MatchScore::Convert;
        return ValueTraits<std::string>::Match(v);
    }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::String); }
};

template <>
struct ValueTraits<std::vector<std::uint8_t>> {
    static Value To(const std::vector<std::uint8_t>& v) { return Value(std::string(v.begin(), v.end())); }
    static std::vector<std::uint8_t> From(const Value& v) {
        const std::string& s = v.AsString();
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    static int Match(const Value& v) noexcept { return ValueTraits<std::string>::Match(v); }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::Bytes); }
};

/// A view of the Value's string bytes: valid while that Value lives (the whole call).
template <>
struct ValueTraits<std::span<const std::uint8_t>> {
    static Value To(std::span<const std::uint8_t> v) { return Value(std::string(v.begin(), v.end())); }
    static std::span<const std::uint8_t> From(const Value& v) {
        const std::string& s = v.AsString();
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    static int Match(const Value& v) noexcept { return ValueTraits<std::string>::Match(v); }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::Bytes); }
};

/// Engine objects (Object kind) and, for parameters only, pointers to boxed values.
template <class T>
struct ValueTraits<T*> {
    using U = std::remove_cv_t<T>;
    static_assert(std::is_class_v<U>, "no Value conversion for pointers to non-class types");
    static constexpr bool engineObject = detail::IsEngineObject<U>;

    static Value To(T* v)
        requires detail::IsEngineObject<U>
    {
        return Value(static_cast<Object*>(const_cast<U*>(v)));
    }
    static T* From(const Value& v) {
        if constexpr (engineObject) {
            if (Object* o = v.ObjectOrNull()) {
                if (T* p = dynamic_cast<T*>(o)) return p;
            } else if (v.IsNil()) {
                return nullptr;
            }
        } else {
            if (v.IsNil()) return nullptr;
            if (T* p = v.Unbox<U>()) return p;
        }
        detail::ThrowMismatch(Desc(), v);
    }
    static int Match(const Value& v) noexcept {
        if constexpr (engineObject) {
            if (Object* o = v.ObjectOrNull()) return dynamic_cast<T*>(o) ? MatchScore::Exact : MatchScore::None;
        } else {
            if (v.Unbox<U>()) return MatchScore::Exact;
        }
        return v.IsNil() ? MatchScore::Convert : MatchScore::None;
    }
    static TypeDesc Desc() {
        return TypeDesc::Named(engineObject ? TypeDescKind::Object : TypeDescKind::Boxed, typeid(U));
    }
};

template <class T>
struct ValueTraits<Ref<T>> {
    static Value To(const Ref<T>& v) { return Value(v); }
    static Ref<T> From(const Value& v) { return Ref<T>(ValueTraits<T*>::From(v)); }
    static int Match(const Value& v) noexcept { return ValueTraits<T*>::Match(v); }
    static TypeDesc Desc() { return ValueTraits<T*>::Desc(); }
};

/// Shared host objects (HostClass); a boxed struct converts too and shares its box.
template <class T>
struct ValueTraits<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static_assert(!detail::IsEngineObject<U>, "engine objects cross as T* or Ref<T>");

    static Value To(std::shared_ptr<T> v) { return Value::BoxShared(std::move(v)); }
    static std::shared_ptr<T> From(const Value& v) {
        if (U* p = v.Unbox<U>()) return std::shared_ptr<T>(v.AsBoxed().object, p);
        if (v.IsNil()) return nullptr;
        detail::ThrowMismatch(Desc(), v);
    }
    static int Match(const Value& v) noexcept {
        if (v.Unbox<U>()) return MatchScore::Exact;
        return v.IsNil() ? MatchScore::Convert : MatchScore::None;
    }
    static TypeDesc Desc() { return TypeDesc::Named(TypeDescKind::Boxed, typeid(U)); }
};

template <class T>
struct ValueTraits<std::optional<T>> {
    static Value To(const std::optional<T>& v) { return v ? ValueTraits<T>::To(*v) : Value(); }
    static std::optional<T> From(const Value& v) {
        if (v.IsNil()) return std::nullopt;
        return ValueTraits<T>::From(v);
    }
    static int Match(const Value& v) noexcept {
        return v.IsNil() ? MatchScore::Convert : ValueTraits<T>::Match(v);
    }
    static TypeDesc Desc() { return TypeDesc::OptionalOf(ValueTraits<T>::Desc()); }
};

namespace detail {
template <class T>
Value ListToValue(std::span<const T> items) {
    Value::List list;
    list.reserve(items.size());
    for (const T& item : items) list.push_back(ValueTraits<T>::To(item));
    return Value(std::move(list));
}
template <class T>
std::vector<T> ListFromValue(const Value& v) {
    if (v.kind() != ValueKind::List) ThrowMismatch(TypeDesc::ListOf(ValueTraits<T>::Desc()), v);
    const Value::List& list = v.AsList();
    std::vector<T> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            out.push_back(ValueTraits<T>::From(list[i]));
        } catch (const ReflectionError& e) {
            ThrowElement(i, e);
        }
    }
    return out;
}
template <class T>
int MatchList(const Value& v) noexcept {
    if (v.kind() != ValueKind::List) return MatchScore::None;
    int score = MatchScore::Exact;
    for (const Value& item : v.AsList()) {
        const int s = ValueTraits<T>::Match(item);
        if (s < score) score = s;
        if (score == MatchScore::None) break;
    }
    return score;
}
}  // namespace detail

template <class T>
struct ValueTraits<std::vector<T>> {
    static Value To(const std::vector<T>& v) {
        if constexpr (std::is_same_v<T, bool>) {
            Value::List list(v.begin(), v.end());
            return Value(std::move(list));
        } else {
            return detail::ListToValue<T>(v);
        }
    }
    static std::vector<T> From(const Value& v) { return detail::ListFromValue<T>(v); }
    static int Match(const Value& v) noexcept { return detail::MatchList<T>(v); }
    static TypeDesc Desc() { return TypeDesc::ListOf(ValueTraits<T>::Desc()); }
};

namespace detail {
/// The Map of a C++ map's entries in the order given.
template <class T, class Entries>
Value MapToValue(const Entries& entries) {
    Value::Map map;
    map.reserve(entries.size());
    for (const auto& [key, item] : entries) map.emplace_back(key, ValueTraits<T>::To(item));
    return Value(std::move(map));
}
/// Fills `out` (a C++ map) from a Map, or from an empty List; a repeated key keeps its last entry.
template <class T, class Out>
Out MapFromValue(const Value& v, const TypeDesc& desc) {
    Out out;
    if (v.kind() == ValueKind::List && v.AsList().empty()) return out;
    if (v.kind() != ValueKind::Map) ThrowMismatch(desc, v);
    for (const auto& [key, item] : v.AsMap()) {
        try {
            out.insert_or_assign(key, ValueTraits<T>::From(item));
        } catch (const ReflectionError& e) {
            ThrowEntry(key, e);
        }
    }
    return out;
}
template <class T>
int MatchMap(const Value& v) noexcept {
    if (v.kind() == ValueKind::List) return v.AsList().empty() ? MatchScore::Convert : MatchScore::None;
    if (v.kind() != ValueKind::Map) return MatchScore::None;
    int score = MatchScore::Exact;
    for (const auto& entry : v.AsMap()) {
        const int s = ValueTraits<T>::Match(entry.second);
        if (s < score) score = s;
        if (score == MatchScore::None) break;
    }
    return score;
}
}  // namespace detail

template <class T, class Compare, class Alloc>
struct ValueTraits<std::map<std::string, T, Compare, Alloc>> {
    using M = std::map<std::string, T, Compare, Alloc>;
    static Value To(const M& v) { return detail::MapToValue<T>(v); }
    static M From(const Value& v) { return detail::MapFromValue<T, M>(v, Desc()); }
    static int Match(const Value& v) noexcept { return detail::MatchMap<T>(v); }
    static TypeDesc Desc() { return TypeDesc::MapOf(ValueTraits<T>::Desc()); }
};

/// Entries are sorted by key, so that the Map (and what scripts see) does not depend on hashing.
template <class T, class Hash, class Equal, class Alloc>
struct ValueTraits<std::unordered_map<std::string, T, Hash, Equal, Alloc>> {
    using M = std::unordered_map<std::string, T, Hash, Equal, Alloc>;
    static Value To(const M& v) {
        std::vector<const typename M::value_type*> sorted;
        sorted.reserve(v.size());
        for (const auto& entry : v) sorted.push_back(&entry);
        std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        Value::Map map;
        map.reserve(sorted.size());
        for (const auto* entry : sorted) map.emplace_back(entry->first, ValueTraits<T>::To(entry->second));
        return Value(std::move(map));
    }
    static M From(const Value& v) { return detail::MapFromValue<T, M>(v, Desc()); }
    static int Match(const Value& v) noexcept { return detail::MatchMap<T>(v); }
    static TypeDesc Desc() { return TypeDesc::MapOf(ValueTraits<T>::Desc()); }
};

/// Parameters only need a view; the converted elements live in the vector that From returns.
template <class T>
struct ValueTraits<std::span<const T>> {
    using U = std::remove_cv_t<T>;
    static Value To(std::span<const T> v) { return detail::ListToValue<U>(v); }
    static std::vector<U> From(const Value& v) { return detail::ListFromValue<U>(v); }
    static int Match(const Value& v) noexcept { return detail::MatchList<U>(v); }
    static TypeDesc Desc() { return TypeDesc::ListOf(ValueTraits<U>::Desc()); }
};

template <>
struct ValueTraits<Value> {
    static Value To(Value v) noexcept { return v; }
    static Value From(const Value& v) noexcept { return v; }
    static int Match(const Value&) noexcept { return MatchScore::Any; }
    static TypeDesc Desc() { return TypeDesc::Primitive(TypeDescKind::Any); }
};

/// How one parameter of a called C++ function takes its argument.
template <class P>
struct ArgConv {
    using D = std::remove_cvref_t<P>;
    static constexpr bool engineRef = std::is_reference_v<P> && detail::IsEngineObject<D>;
    static constexpr bool boxedRef = std::is_reference_v<P> && detail::IsBoxedClass<D>();
    static constexpr bool constRef = std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>>;
    static_assert(!std::is_lvalue_reference_v<P> || constRef || engineRef || boxedRef,
                  "non-const reference parameters are only supported for engine objects and boxed types");

    static decltype(auto) From(const Value& v) {
        if constexpr (engineRef) {
            D* p = ValueTraits<D*>::From(v);
            if (!p) detail::ThrowMismatch(Desc(), v);
            return static_cast<D&>(*p);
        } else if constexpr (boxedRef) {
            return ValueTraits<D>::Reference(v);
        } else if constexpr (std::is_same_v<D, Value> && constRef) {
            return static_cast<const Value&>(v);
        } else if constexpr (std::is_same_v<D, std::string> && constRef) {
            return static_cast<const std::string&>(v.AsString());
        } else {
            return ValueTraits<D>::From(v);
        }
    }
    static int Match(const Value& v) noexcept {
        if constexpr (engineRef) {
            Object* o = v.ObjectOrNull();
            return o && dynamic_cast<D*>(o) ? MatchScore::Exact : MatchScore::None;
        } else {
            return ValueTraits<D>::Match(v);
        }
    }
    static TypeDesc Desc() {
        if constexpr (engineRef) return ValueTraits<D*>::Desc();
        else return ValueTraits<D>::Desc();
    }
};

namespace detail {

inline const Value& ArgAt(std::span<const Value> args, std::size_t i) noexcept {
    return i < args.size() ? args[i] : NilValue();
}

/// Argument `index` converted for parameter type P (ArgumentConversionError on failure).
template <class P>
decltype(auto) ConvertArg(const Value& v, std::size_t index) {
    try {
        return ArgConv<P>::From(v);
    } catch (const ReflectionError& e) {
        throw ArgumentConversionError(index, e.what());
    }
}

/// The Value of a C++ result of declared type R (references to engine objects become pointers).
template <class R, class X>
Value ResultToValue(X&& x) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_reference_v<R> && IsEngineObject<D>) return ValueTraits<D*>::To(&x);
    else return ValueTraits<D>::To(std::forward<X>(x));
}

template <class R>
TypeDesc ResultDesc() {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<R>) return TypeDesc();
    else if constexpr (std::is_reference_v<R> && IsEngineObject<D>) return ValueTraits<D*>::Desc();
    else return ValueTraits<D>::Desc();
}

/// Overload score from the parameters' scores of the `given` arguments and the Nil
/// scores of the missing ones: fewer missing arguments first, then the sum.
int CombineScores(std::span<const int> scores, std::size_t given) noexcept;

/// Calls C++ callables with Value arguments: parameter types A..., declared result R.
template <class R, class Args>
struct Invoker;
template <class R, class... A>
struct Invoker<R, std::tuple<A...>> {
    static constexpr std::size_t arity = sizeof...(A);

    /// Missing arguments are Nil; extra ones are ignored (callers check the arity first).
    template <class F>
    static Value Call(F& f, std::span<const Value> args) {
        return CallImpl(f, args, std::index_sequence_for<A...>{});
    }
    static int Match(std::span<const Value> args) noexcept {
        if (args.size() > arity) return MatchScore::None;
        return MatchImpl(args, std::index_sequence_for<A...>{});
    }
    static std::vector<TypeDesc> Params() { return {ArgConv<A>::Desc()...}; }
    static TypeDesc Result() { return ResultDesc<R>(); }

private:
    template <class F, std::size_t... I>
    static Value CallImpl(F& f, [[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(f, ConvertArg<A>(ArgAt(args, I), I)...);
            return Value();
        } else {
            return ResultToValue<R>(std::invoke(f, ConvertArg<A>(ArgAt(args, I), I)...));
        }
    }
    template <std::size_t... I>
    static int MatchImpl([[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) noexcept {
        const std::array<int, arity> scores{ArgConv<A>::Match(ArgAt(args, I))...};
        return CombineScores(scores, args.size());
    }
};

/// Hands one callback argument of declared type P to a direct call: primitives as they are,
/// everything else as its Value.
template <class P, class X>
void AddArgument(ArgumentSink& sink, X& x) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        sink.AddBool(x);
    } else if constexpr (std::is_integral_v<D> && (std::is_signed_v<D> || sizeof(D) < sizeof(std::int64_t))) {
        sink.AddInt(static_cast<std::int64_t>(x));
    } else if constexpr (std::is_floating_point_v<D>) {
        sink.AddFloat(static_cast<double>(x));
    } else if constexpr (std::is_same_v<D, std::string>) {
        sink.AddCString(x.c_str(), x.size());
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        sink.AddString(x);
    } else if constexpr (std::is_same_v<D, std::vector<std::uint8_t>> || std::is_same_v<D, std::span<const std::uint8_t>>) {
        sink.AddString(std::string_view(reinterpret_cast<const char*>(x.data()), x.size()));
    } else {
        sink.Add(ResultToValue<P>(x));
    }
}

/// Whether a parameter of type P can be read straight from an ArgumentSource: bool, numbers,
/// enums, std::string (by value or const&) and std::string_view.
template <class P>
constexpr bool IsDirectParam() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>) return false;
    else return std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
                std::is_same_v<D, std::string_view>;
}

template <class D>
constexpr bool FitsInteger(std::int64_t i) noexcept {
    if constexpr (std::is_signed_v<D>)
        return i >= static_cast<std::int64_t>(std::numeric_limits<D>::min()) &&
               i <= static_cast<std::int64_t>(std::numeric_limits<D>::max());
    else
        return i >= 0 && static_cast<std::uint64_t>(i) <= static_cast<std::uint64_t>(std::numeric_limits<D>::max());
}

/// Argument `index` of the source for a parameter of type P (IsDirectParam): the primitive when
/// it has the parameter's kind, else the general conversion (its result or its error).
template <class P>
auto DirectArg(ArgumentSource& source, std::size_t index) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        bool b = false;
        if (source.TryBool(index, b)) return b;
    } else if constexpr (std::is_integral_v<D>) {
        std::int64_t i = 0;
        if (source.TryInt(index, i) && FitsInteger<D>(i)) return static_cast<D>(i);
    } else if constexpr (std::is_floating_point_v<D>) {
        double f = 0;
        if (source.TryFloat(index, f)) return static_cast<D>(f);
    } else if constexpr (std::is_enum_v<D>) {
        std::int64_t i = 0;
        if (source.TryInt(index, i) && FitsInteger<std::underlying_type_t<D>>(i)) return static_cast<D>(i);
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        std::string_view v;
        if (source.TryString(index, v)) return v;
        (void)ConvertArg<std::string>(source.Get(index), index);  // raises: not a string
        return v;
    } else {
        std::string_view v;
        if (source.TryString(index, v)) return std::string(v);
    }
    if constexpr (!std::is_same_v<D, std::string_view>) return static_cast<D>(ConvertArg<D>(source.Get(index), index));
}

/// Calls C++ callables with arguments read from an ArgumentSource (see MethodOverload::direct).
template <class R, class Args>
struct DirectInvoker;
template <class R, class... A>
struct DirectInvoker<R, std::tuple<A...>> {
    static constexpr bool enabled = (IsDirectParam<A>() && ...);

    template <class F>
    static void Call(F& f, ArgumentSource& source, ArgumentSink& result) {
        CallImpl(f, source, result, std::index_sequence_for<A...>{});
    }

private:
    template <class F, std::size_t... I>
    static void CallImpl(F& f, [[maybe_unused]] ArgumentSource& source, [[maybe_unused]] ArgumentSink& result,
                         std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(f, DirectArg<A>(source, I)...);
        } else if constexpr (std::is_reference_v<R>) {
            R r = std::invoke(f, DirectArg<A>(source, I)...);
            AddArgument<R>(result, r);
        } else {
            using D = std::remove_cv_t<R>;
            D r = std::invoke(f, DirectArg<A>(source, I)...);
            if constexpr (std::is_arithmetic_v<D> || std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
                AddArgument<R>(result, r);
            else
                result.Add(ResultToValue<D>(std::move(r)));  // move-only results too
        }
    }
};

/// A sink that drops what it is given (the results of setters).
class DiscardSink final : public ArgumentSink {
public:
    void Add(const Value&) override {}
    void AddBool(bool) override {}
    void AddInt(std::int64_t) override {}
    void AddFloat(double) override {}
    void AddString(std::string_view) override {}
};

/// A source without arguments (getters).
class EmptySource final : public ArgumentSource {
public:
    bool TryBool(std::size_t, bool&) override { return false; }
    bool TryInt(std::size_t, std::int64_t&) override { return false; }
    bool TryFloat(std::size_t, double&) override { return false; }
    bool TryString(std::size_t, std::string_view&) override { return false; }
    Value Get(std::size_t) override { return Value(); }
};

/// Whether a callback argument of declared type P crosses as a DirectArgument.
template <class P>
constexpr bool IsPrimitiveArgument() {
    using D = std::remove_cvref_t<P>;
    return std::is_same_v<D, bool> || (std::is_integral_v<D> && (std::is_signed_v<D> || sizeof(D) < sizeof(std::int64_t))) ||
           std::is_floating_point_v<D> || std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
           std::is_same_v<D, std::vector<std::uint8_t>> || std::is_same_v<D, std::span<const std::uint8_t>>;
}

/// The DirectArgument of a callback argument (IsPrimitiveArgument<P>), referring to x.
template <class P, class X>
DirectArgument MakeDirectArgument(X& x) {
    using D = std::remove_cvref_t<P>;
    DirectArgument a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = DirectArgument::Kind::Bool;
        a.b = x;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = DirectArgument::Kind::Int;
        a.i = static_cast<std::int64_t>(x);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = DirectArgument::Kind::Float;
        a.f = static_cast<double>(x);
    } else if constexpr (std::is_same_v<D, std::string>) {
        a.kind = DirectArgument::Kind::CString;
        a.data = x.c_str();
        a.size = x.size();
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        a.kind = DirectArgument::Kind::String;
        a.data = x.data();
        a.size = x.size();
    } else {
        a.kind = DirectArgument::Kind::String;
        a.data = reinterpret_cast<const char*>(x.data());
        a.size = x.size();
    }
    return a;
}

/// Converts a callback result to R.
template <class R>
R ResultFromValue(const Value& v) {
    try {
        return ValueTraits<std::remove_cvref_t<R>>::From(v);
    } catch (const ReflectionError& e) {
        throw ReflectionError(std::string("callback result: ") + e.what());
    }
}

}  // namespace detail

/// C++ functions and script functions both ways. A Value wrapping a std::function
/// converts its arguments and result on each call; a std::function wrapping a Function
/// value does the reverse.
template <class R, class... A>
struct ValueTraits<std::function<R(A...)>> {
    using F = std::function<R(A...)>;

    static Value To(F f) {
        if (!f) return Value();
        return Value::Function([f = std::move(f)](std::span<const Value> args) mutable -> Value {
            return detail::Invoker<R, std::tuple<A...>>::Call(f, args);
        });
    }
    static F From(const Value& v) {
        if (v.IsNil()) return F();
        if (v.kind() != ValueKind::Function) detail::ThrowMismatch(Desc(), v);
        if (const auto* direct = v.AsFunction()->template target<DirectCallable>()) {
            return [target = direct->target](A&&... args) -> R {
                std::tuple<A&...> refs{args...};
                [[maybe_unused]] const DirectFunction::PushArguments push = [](ArgumentSink& sink, void* context) {
                    (void)sink;
                    std::apply([&](auto&... a) { (detail::AddArgument<A>(sink, a), ...); },
                               *static_cast<std::tuple<A&...>*>(context));
                };
                if constexpr (std::is_void_v<R> && sizeof...(A) > 0 && (detail::IsPrimitiveArgument<A>() && ...)) {
                    const std::array<DirectArgument, sizeof...(A)> direct = std::apply(
                        [](auto&... a) { return std::array<DirectArgument, sizeof...(A)>{detail::MakeDirectArgument<A>(a)...}; },
                        refs);
                    target->CallDirectPrimitives(std::span<const DirectArgument>(direct));
                } else if constexpr (std::is_void_v<R>) {
                    target->CallDirectVoid(sizeof...(A), push, &refs);
                } else {
                    return detail::ResultFromValue<R>(target->CallDirect(sizeof...(A), push, &refs));
                }
            };
        }
        return [fn = v.AsFunction()](A... args) -> R {
            const std::array<Value, sizeof...(A)> values{detail::ResultToValue<A>(std::forward<A>(args))...};
            if constexpr (std::is_void_v<R>) {
                (*fn)(std::span<const Value>(values));
            } else {
                return detail::ResultFromValue<R>((*fn)(std::span<const Value>(values)));
            }
        };
    }
    static int Match(const Value& v) noexcept {
        switch (v.kind()) {
            case ValueKind::Function: return MatchScore::Exact;
            case ValueKind::Nil: return MatchScore::Convert;
            default: return MatchScore::None;
        }
    }
    static TypeDesc Desc() {
        return TypeDesc::FunctionOf(detail::ResultDesc<R>(), std::vector<TypeDesc>{ArgConv<A>::Desc()...});
    }
};

/// Shorthand: the Value of a C++ value.
template <class T>
Value ToValue(T&& v) {
    if constexpr (detail::IsEngineObject<std::remove_cvref_t<T>>) return detail::ResultToValue<T&&>(std::forward<T>(v));
    else return ValueTraits<std::decay_t<T>>::To(std::forward<T>(v));
}
/// Shorthand: a C++ value from a Value.
template <class T>
T FromValue(const Value& v) {
    return ValueTraits<std::remove_cvref_t<T>>::From(v);
}

}  // namespace Engine
