#pragma once
// CustomDataStruct::ValueObject: a pooled holder that carries one plain value (bool, the
// integer types, float, double, a date-time, a time span or a unique identifier) so that
// passing values around as "any value" makes no new object per value.
//
//     auto holder = ValueObject::Get(42);     // idle holder (or new), cell from ObjPool
//     int v = holder->Value<int>();
//     holder->Release();                       // cell back to its pool, holder to the idle queue
//
// Get of any other type raises InvalidCastError "Unknow type <name>". Reading the value as
// another type raises InvalidCastError too; reading a released holder InvalidOperationError.
// A second Release of the same holder does nothing (it would otherwise be handed out twice).
// The idle queue takes its own lock; holders may be taken and returned on any thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Errors.h"
#include "engine/reflect/Value.h"
#include "foundation/ObjPool.h"

namespace CustomDataStruct {

/// A value that is not of the expected type.
class InvalidCastError : public Engine::EngineError {
public:
    using Engine::EngineError::EngineError;
};

/// A point in time (the system clock).
using DateTime = std::chrono::system_clock::time_point;
/// A length of time.
using TimeSpan = std::chrono::nanoseconds;
/// A 128-bit unique identifier, in its byte order.
using Guid = std::array<std::uint8_t, 16>;

namespace detail {
/// The stored type for T: integers by width and signedness (so `long long` and `long` of one
/// width are one type), a plain char as a character (char16_t), other types as themselves.
template <class T>
struct CanonicalOf {
    using type = T;
};
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t>)
struct CanonicalOf<T> {
    using type = std::conditional_t<
        std::is_signed_v<T>,
        std::conditional_t<sizeof(T) == 1, std::int8_t,
                           std::conditional_t<sizeof(T) == 2, std::int16_t,
                                              std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>>>,
        std::conditional_t<sizeof(T) == 1, std::uint8_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>>;
};
template <>
struct CanonicalOf<char> {
    using type = char16_t;
};
template <class T>
using Canonical = typename CanonicalOf<std::remove_cvref_t<T>>::type;

template <class T>
constexpr bool IsSupported =
    std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, DateTime> || std::is_same_v<T, TimeSpan> || std::is_same_v<T, Guid>;

[[noreturn]] void ThrowUnknownType(const std::string& typeName);
[[noreturn]] void ThrowWrongType(const std::string& storedName, const std::type_info& asked);
/// The script value of each supported type (see ValueObject::ToObject).
Engine::Value ToScriptValue(bool v);
Engine::Value ToScriptValue(std::int64_t v);
Engine::Value ToScriptValue(std::uint64_t v);
Engine::Value ToScriptValue(double v);
Engine::Value ToScriptValue(DateTime v);
Engine::Value ToScriptValue(TimeSpan v);
Engine::Value ToScriptValue(const Guid& v);
[[noreturn]] void ThrowReleased();
}  // namespace detail

class ValueObject : public std::enable_shared_from_this<ValueObject> {
public:
    /// The typed value cell.
    class TypeObjBase {
    public:
        virtual ~TypeObjBase() = default;
        /// The value as a script value (see ToObject).
        virtual Engine::Value ObjectValue() const = 0;
    };
    template <class T>
    class TypeObj final : public TypeObjBase {
    public:
        T value{};
        Engine::Value ObjectValue() const override {
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, DateTime> || std::is_same_v<T, TimeSpan> ||
                          std::is_same_v<T, Guid>)
                return detail::ToScriptValue(value);
            else if constexpr (std::is_floating_point_v<T>) return detail::ToScriptValue(static_cast<double>(value));
            else if constexpr (std::is_signed_v<T>) return detail::ToScriptValue(static_cast<std::int64_t>(value));
            else return detail::ToScriptValue(static_cast<std::uint64_t>(value));
        }
    };

    /// A holder of `value`; InvalidCastError "Unknow type <name>" for unsupported types.
    template <class T>
    static std::shared_ptr<ValueObject> Get(const T& value) {
        using C = detail::Canonical<T>;
        if constexpr (detail::IsSupported<C>) {
            std::shared_ptr<ValueObject> holder = TakeHolder();
            std::shared_ptr<TypeObj<C>> cell = ObjPool<TypeObj<C>>::instance().Get();
            cell->value = static_cast<C>(value);
            holder->mObjType = typeid(C);
            holder->mTypeObjHolder = [](std::shared_ptr<TypeObjBase> c) {
                ObjPool<TypeObj<C>>::instance().Release(std::static_pointer_cast<TypeObj<C>>(std::move(c)));
            };
            holder->mTypeObj = std::move(cell);
            return holder;
        } else {
            detail::ThrowUnknownType(Engine::DemangledTypeName(typeid(T)));
        }
    }
    /// A script value: booleans as bool, integers as long (64-bit), other numbers as double;
    /// anything else raises InvalidCastError "Unknow type <kind>" ("string", "nil", ...).
    static std::shared_ptr<ValueObject> Get(const Engine::Value& value);
    /// The wrapped value when `valueObj` is a holder, else `valueObj` itself.
    static Engine::Value TryGet(const Engine::Value& valueObj);

    template <class T>
    T Value() const {
        using C = detail::Canonical<T>;
        if (!mTypeObj) detail::ThrowReleased();
        if (mObjType != typeid(C)) detail::ThrowWrongType(ValueTypeName(), typeid(T));
        return static_cast<T>(static_cast<const TypeObj<C>&>(*mTypeObj).value);
    }
    /// Integers (and characters) as Int, float and double as Float, a date-time as Int
    /// milliseconds since 1970-01-01 UTC, a time span as Float seconds, an identifier as its
    /// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" text; Nil for a released holder.
    Engine::Value ToObject() const;
    /// The stored type (typeid(void) for a released holder).
    std::type_index ValueType() const noexcept { return mObjType; }
    /// Its name as scripts know it: "bool", "byte", "sbyte", "char", "short", "ushort", "int",
    /// "uint", "long", "ulong", "float", "double", "DateTime", "TimeSpan", "Guid" ("" when released).
    std::string ValueTypeName() const;

    /// Returns the cell to its pool, clears the holder and queues it as idle (no limit).
    void Release();
    /// Empties the idle queue.
    static void Cleanup();
    /// Holders in the idle queue.
    static int IdleCount();

    ValueObject() = default;  // made by Get

private:
    static std::shared_ptr<ValueObject> TakeHolder();

    std::shared_ptr<TypeObjBase> mTypeObj;
    void (*mTypeObjHolder)(std::shared_ptr<TypeObjBase>) = nullptr;  // returns the cell to its pool
    std::type_index mObjType = typeid(void);
};

}  // namespace CustomDataStruct
