#pragma once
// A dynamically typed value, the currency of the reflection registry.
//
// Fields, properties and methods of reflected types are read, written and called with
// Values, so that the template loader, the cloner and the script binder can work on any
// registered type without knowing it at compile time. A Value is one of:
//
//   Nil, Bool, Int (64-bit), Float (double), String (byte-safe std::string; byte arrays
//   cross as strings), Object (a Ref<Object>: reads as Nil once the object is freed),
//   Boxed (a shared heap copy of a struct, a shared host-class instance, or a move-only
//   result, tagged with its registered TypeInfo), List (a shared immutable vector of
//   Values), Function (a shared Callable), Map (a shared immutable list of string-keyed
//   entries, in the order they were given).
//
// Copying a Value is cheap: strings are copied, everything else is shared. Boxed values
// are shared between copies of the Value; converting back to a C++ struct copies it out.
#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {

class TypeInfo;
class Value;

enum class ValueKind : std::uint8_t { Nil, Bool, Int, Float, String, Object, Boxed, List, Function, Map };

/// "nil", "bool", "int", "float", "string", "object", "boxed", "list", "function", "map".
std::string_view ValueKindName(ValueKind kind);

/// A function that scripts or C++ can call through a Value.
using Callable = std::function<Value(std::span<const Value> args)>;

/// Receives the arguments of a direct call (DirectFunction) one by one, in order.
class ArgumentSink {
public:
    virtual void Add(const Value& value) = 0;
    virtual void AddBool(bool value) = 0;
    virtual void AddInt(std::int64_t value) = 0;
    virtual void AddFloat(double value) = 0;
    /// A string or a byte array.
    virtual void AddString(std::string_view value) = 0;
    /// As AddString, for a string whose byte after the end is a NUL (a std::string's c_str()):
    /// lets a sink use APIs that cache by pointer.
    virtual void AddCString(const char* data, std::size_t size) { AddString(std::string_view(data, size)); }

protected:
    ~ArgumentSink() = default;
};

/// Hands the arguments of a direct member call over one by one, by index (the script binder
/// reads them straight off its stack). Each Try* gives the argument when it already has that
/// kind (an integral Float counts as an Int) and false otherwise; Get gives any argument as a
/// Value, for conversions and messages. Indexes are below the count the caller checked.
class ArgumentSource {
public:
    virtual bool TryBool(std::size_t index, bool& out) = 0;
    virtual bool TryInt(std::size_t index, std::int64_t& out) = 0;
    virtual bool TryFloat(std::size_t index, double& out) = 0;
    /// A view valid for the length of the call.
    virtual bool TryString(std::size_t index, std::string_view& out) = 0;
    virtual Value Get(std::size_t index) = 0;

protected:
    ~ArgumentSource() = default;
};

/// One primitive argument of a direct call, held by the caller for the length of the call.
struct DirectArgument {
    enum class Kind : std::uint8_t { Bool, Int, Float, String, CString };
    Kind kind = Kind::Int;
    bool b = false;
    std::int64_t i = 0;
    double f = 0;
    const char* data = nullptr;  // String: size bytes; CString: also a NUL after them
    std::size_t size = 0;

    /// Hands the argument to `sink` (the matching Add* call).
    void AddTo(ArgumentSink& sink) const;
};

/// A function that takes its arguments from a sink instead of as built Values (the script
/// binder's functions). A Function value wrapping one (DirectCallable) converts to a
/// std::function<R(A...)> that hands primitive arguments over without building Values.
class DirectFunction {
public:
    using PushArguments = void (*)(ArgumentSink& sink, void* context);
    virtual ~DirectFunction() = default;
    /// Calls with `count` arguments that `push(sink, context)` hands over.
    virtual Value CallDirect(std::size_t count, PushArguments push, void* context) const = 0;
    /// As CallDirect, for callers that discard the result (void callbacks).
    virtual void CallDirectVoid(std::size_t count, PushArguments push, void* context) const;
    /// As CallDirectVoid, for calls whose arguments are all primitives (no push callback).
    virtual void CallDirectPrimitives(std::span<const DirectArgument> args) const;
};

/// The Callable held by a Function value made from a DirectFunction.
struct DirectCallable {
    std::shared_ptr<const DirectFunction> target;
    Value operator()(std::span<const Value> args) const;
};

/// The payload of a Boxed value: the object and its registered type (possibly a type
/// derived from the static type it was boxed as).
struct BoxedValue {
    std::shared_ptr<void> object;
    const TypeInfo* type = nullptr;
};

namespace detail {
/// Registered type of `type` in the process registry, or null.
const TypeInfo* FindRegisteredType(std::type_index type) noexcept;
[[noreturn]] void ThrowNotRegistered(const std::type_info& type);
[[noreturn]] void ThrowIntegerRange(std::string_view detail);
/// `box` seen as `target` (its own type or a registered base), or null.
void* UnboxAs(const BoxedValue& box, std::type_index target) noexcept;

/// The registered type of T, looked up once per T (the registry is immutable once a type
/// is in it).
template <class T>
const TypeInfo& CachedTypeOf() {
    static std::atomic<const TypeInfo*> cached{nullptr};
    const TypeInfo* type = cached.load(std::memory_order_acquire);
    if (!type) {
        type = FindRegisteredType(typeid(T));
        if (!type) ThrowNotRegistered(typeid(T));
        cached.store(type, std::memory_order_release);
    }
    return *type;
}
}  // namespace detail

class Value {
public:
    using List = std::vector<Value>;
    /// String-keyed entries, in order: C++ maps and script tables give them sorted by key. A key
    /// given twice converts to a C++ map as its last entry.
    using Map = std::vector<std::pair<std::string, Value>>;

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool value) noexcept : data_(value) {}
    /// Any integer type; an unsigned value above the 64-bit signed range raises ReflectionError.
    template <std::integral I>
        requires(!std::is_same_v<I, bool>)
    Value(I value) : data_(ToInt64(value)) {}
    template <std::floating_point F>
    Value(F value) noexcept : data_(static_cast<double>(value)) {}
    Value(std::string value) noexcept : data_(std::move(value)) {}
    Value(std::string_view value) : data_(std::string(value)) {}
    Value(const char* value) : data_(std::string(value ? value : "")) {}
    /// An engine object; null reads as Nil.
    Value(Object* object) : data_(Ref<Object>(object)) {}
    template <class T>
        requires(std::is_base_of_v<Object, T> && !std::is_same_v<T, Object> && !std::is_const_v<T>)
    Value(T* object) : Value(static_cast<Object*>(object)) {}
    /// Other pointers would silently become Bool; box them or convert through ValueTraits.
    template <class T>
        requires(!std::is_base_of_v<Object, T> || std::is_const_v<T>)
    Value(T*) = delete;
    template <class T>
    Value(const Ref<T>& ref) : Value(static_cast<Object*>(ref.Get())) {}
    Value(List list) : data_(std::make_shared<const List>(std::move(list))) {}
    Value(Map map) : data_(std::make_shared<const Map>(std::move(map))) {}
    /// A function value; an empty pointer reads as Nil.
    Value(std::shared_ptr<const Callable> function) noexcept {
        if (function && *function) data_ = std::move(function);
    }

    /// A function value wrapping `function`; an empty function gives Nil.
    static Value Function(Callable function) {
        if (!function) return Value();
        return Value(std::make_shared<const Callable>(std::move(function)));
    }
    /// A heap copy of `value` tagged with T's registered type (NotFoundError when T is not registered).
    template <class T>
    static Value Box(T value) {
        using U = std::remove_cvref_t<T>;
        return FromBox(std::make_shared<U>(std::move(value)), detail::CachedTypeOf<U>());
    }
    /// A shared host object; tagged with its dynamic type when that is registered, so that
    /// it unboxes as the derived type too. Null gives Nil.
    template <class T>
    static Value BoxShared(std::shared_ptr<T> object) {
        using U = std::remove_cv_t<T>;
        if (!object) return Value();
        if constexpr (std::is_polymorphic_v<U>) {
            const std::type_info& dynamic = typeid(*object);
            if (dynamic != typeid(U)) {
                if (const TypeInfo* type = detail::FindRegisteredType(dynamic)) {
                    void* most = dynamic_cast<void*>(const_cast<U*>(object.get()));
                    return FromBox(std::shared_ptr<void>(object, most), *type);
                }
            }
        }
        return FromBox(std::const_pointer_cast<U>(std::move(object)), detail::CachedTypeOf<U>());
    }
    /// A boxed value from its parts; `object` must point at an instance of exactly `type`.
    static Value FromBox(std::shared_ptr<void> object, const TypeInfo& type) {
        Value v;
        if (object) v.data_ = BoxedValue{std::move(object), &type};
        return v;
    }

    /// The kind; an Object whose engine object has been freed reads as Nil.
    ValueKind kind() const noexcept;
    bool IsNil() const noexcept { return kind() == ValueKind::Nil; }

    // Accessors raise ReflectionError naming the expected and the actual kind.
    bool AsBool() const;
    /// Int, or a Float with an integral value in range.
    std::int64_t AsInt() const;
    /// Float or Int.
    double AsFloat() const;
    const std::string& AsString() const;
    /// The engine object; null for Nil (and for a freed object).
    Object* AsObject() const;
    const List& AsList() const;
    const Map& AsMap() const;
    const std::shared_ptr<const Callable>& AsFunction() const;
    const BoxedValue& AsBoxed() const;

    /// The engine object, or null for any other kind; never raises.
    Object* ObjectOrNull() const noexcept {
        const auto* ref = std::get_if<Ref<Object>>(&data_);
        return ref ? ref->Get() : nullptr;
    }
    /// The registered type of a Boxed value, else null.
    const TypeInfo* BoxedType() const noexcept {
        const auto* box = std::get_if<BoxedValue>(&data_);
        return box ? box->type : nullptr;
    }
    /// The boxed object as T (its own type or a registered base of it), else null.
    template <class T>
    T* Unbox() const noexcept {
        const auto* box = std::get_if<BoxedValue>(&data_);
        if (!box) return nullptr;
        return static_cast<T*>(detail::UnboxAs(*box, typeid(std::remove_cv_t<T>)));
    }

    /// For messages: "nil", "int", "string", the registered script path or name of an
    /// object's or a boxed value's type, ...
    std::string TypeName() const;

    /// Calls a Function value (ReflectionError for other kinds).
    Value Call(std::span<const Value> args) const;
    template <class... A>
        requires(!(sizeof...(A) == 1 && (std::is_convertible_v<A, std::span<const Value>> && ...)))
    Value Call(A&&... args) const {
        const std::array<Value, sizeof...(A)> values{Value(std::forward<A>(args))...};
        return Call(std::span<const Value>(values));
    }

private:
    template <class I>
    static std::int64_t ToInt64(I value) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (value > static_cast<I>(std::numeric_limits<std::int64_t>::max()))
                detail::ThrowIntegerRange(std::to_string(value) + " does not fit a 64-bit signed integer");
        }
        return static_cast<std::int64_t>(value);
    }
    [[noreturn]] void ThrowKind(std::string_view expected) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Ref<Object>, BoxedValue,
                 std::shared_ptr<const List>, std::shared_ptr<const Callable>, std::shared_ptr<const Map>>
        data_;
};

/// The shared Nil, for arguments that a call did not pass.
const Value& NilValue() noexcept;

}  // namespace Engine
