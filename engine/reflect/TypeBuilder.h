/*
 * Turns C++ members into type-erased reflection records through a chain of builder calls. Each
 * call wraps a member pointer or callable in lambdas that recover the instance from a Value,
 * convert the arguments and make the call; TypeEditor then checks the record and stores it in the
 * type's entry. Where the parameter types allow it, a second, direct form working on argument
 * sources and sinks is made beside the general one. The entry exists as soon as the builder is
 * constructed by Add, and Extend reopens an existing one. Base types have to be registered before
 * the types that name them.
 */
#pragma once
// Registration of a host type's description, in the type's own .cpp:
//
//     void RegisterTransformType(Registry& registry) {
//         registry.Add<Transform>("Engine::Transform", TypeKind::Class)
//             .ScriptPath("Host.Engine.Transform")
//             .Base<Component>()                                  // registered before
//             .Field("localPosition", &Transform::localPosition)
//             .Field("id", &Transform::id, ReadOnly)
//             .Property("position", &Transform::GetPosition, &Transform::SetPosition)
//             .Property("childCount", &Transform::GetChildCount)  // no setter: read-only
//             .Method("SetParent", static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent),
//                     {"parent", "worldPositionStays"})            // same name again adds an overload
//             .Method("IsNull", [](const Transform& t) { ... })   // extension: first parameter is the instance
//             .StaticMethod("Find", &Transform::Find)
//             .Factory([](Object& sceneObject) -> Object* { ... });
//     }
//
// Members accept member functions (const or not), member data pointers, and free
// functions or lambdas (for methods and properties: whose first parameter is T&,
// const T& or T*). Parameter and result types are any that ValueTraits converts.
// Names are exactly the names scripts use; a name is used once per type among its
// instance members and once among its static members (methods add overloads).
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/FunctionTraits.h"
#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeName.h"
#include "engine/reflect/Value.h"

namespace Engine {

/// Marks a field or static field read-only for scripts and templates.
struct ReadOnlyTag {
    // Being explicit, the constructor does not let a bare {} pass as the tag, so a read-only
    // registration has to spell it out.
    explicit constexpr ReadOnlyTag() = default;
};
inline constexpr ReadOnlyTag ReadOnly{};

namespace detail {

/// Fills TypeInfo entries; checks member names. Not for use outside registration.
struct TypeEditor {
    static void CheckKind(TypeKind kind, bool engineObject, bool isClass, bool isEnum, const std::string& name);
    // `upcast` receives the address of an object of the described type and returns the address of
    // its base part, which may differ.
    static void SetBase(TypeInfo& type, const TypeInfo* base, const std::type_info& baseCpp, void* (*upcast)(void*));
    static void SetInstanceTest(TypeInfo& type, bool (*test)(const Object&));
    static void AddField(TypeInfo& type, FieldInfo field);
    static void AddProperty(TypeInfo& type, PropertyInfo property);
    static void AddMethod(TypeInfo& type, MethodOverload overload);
    static void AddStaticMethod(TypeInfo& type, MethodOverload overload);
    static void AddStaticField(TypeInfo& type, StaticMemberInfo field);
    static void AddStaticProperty(TypeInfo& type, StaticMemberInfo property);
    static void AddConstructor(TypeInfo& type, MethodOverload overload);
    static void AddEnumValue(TypeInfo& type, EnumValueInfo value);
    static void SetFactory(TypeInfo& type, ComponentFactory factory);
    static void CheckParamNames(const std::string& member, std::size_t arity, const std::vector<std::string>& names);
    /// "Vector3" for "Engine::Vector3": the name constructors are listed under.
    static std::string ShortName(const TypeInfo& type);
};

/// The instance `self` as T: dynamic_cast for engine objects, the boxed chain otherwise.
template <class T>
T& SelfAs(const Value& self) {
    // A derived object passes the dynamic_cast, so members registered on a base work on it. A self
    // that holds no object and one of an unrelated class both fall through to the error below.
    if constexpr (IsEngineObject<T>) {
        if (Object* o = self.ObjectOrNull())
            if (T* p = dynamic_cast<T*>(o)) return *p;
    } else {
        if (T* p = self.Unbox<T>()) return *p;
    }
    ThrowBadSelf(typeid(T), self);
}

/// Whether a function's first parameter P can take the instance of T.
template <class P, class T>
constexpr bool IsSelfParam() {
    using D = std::remove_cvref_t<P>;
    // With T = Transform and Component as its base, `Transform&`, `const Component&` and `const
    // Transform*` pass. A by-value `Transform` or a `Transform&&` fails, because the callable must
    // work on the existing instance and not on a copy or a temporary.
    if constexpr (std::is_void_v<P>) return false;
    else if constexpr (std::is_pointer_v<D>) return std::is_base_of_v<std::remove_cv_t<std::remove_pointer_t<D>>, T>;
    else return std::is_lvalue_reference_v<P> && std::is_base_of_v<D, T>;
}

/// A call of F on an instance of T: a member function, or a function taking the instance first.
template <class T, class F, bool Member = std::is_member_function_pointer_v<F>>
struct SelfCall;

template <class T, class F>
struct SelfCall<T, F, true> {
    using Traits = MemberFunctionTraits<F>;
    // The function may come from a base class, so an inherited member can be registered on T
    // without a wrapper.
    static_assert(std::is_base_of_v<typename Traits::Class, T>, "member function of a class that T does not derive from");
    using Inv = Invoker<typename Traits::Result, typename Traits::Args>;
    using Direct = DirectInvoker<typename Traits::Result, typename Traits::Args>;

    static auto Make(F f) {
        return [f](const Value& self, std::span<const Value> args) -> Value {
            // The instance is resolved before the arguments are converted, so a wrong self is
            // reported ahead of a bad argument.
            T& object = SelfAs<T>(self);
            // decltype(auto) passes a returned reference on as a reference; plain auto would copy
            // the object at this point.
            auto call = [&](auto&&... a) -> decltype(auto) { return (object.*f)(std::forward<decltype(a)>(a)...); };
            return Inv::Call(call, args);
        };
    }
    // Same call as Make, but arguments are read from a source and the result is written to a sink,
    // without a span of Values.
    static auto MakeDirect(F f) {
        return [f](const Value& self, ArgumentSource& source, ArgumentSink& result) {
            T& object = SelfAs<T>(self);
            auto call = [&](auto&&... a) -> decltype(auto) { return (object.*f)(std::forward<decltype(a)>(a)...); };
            Direct::Call(call, source, result);
        };
    }
};

template <class T, class F>
struct SelfCall<T, F, false> {
    using Traits = CallableTraits<F>;
    using Split = TupleTail<typename Traits::Args>;
    using SelfParam = typename Split::Head;
    // The first parameter is split off as the instance and only the tail is counted and converted.
    // For `[](Transform& t, float x)` the reflected signature therefore has one parameter, the
    // float.
    static_assert(IsSelfParam<SelfParam, T>(),
                  "an instance member needs a member function, or a function whose first parameter is T&, const T& or "
                  "T*; use the static registration otherwise");
    using Inv = Invoker<typename Traits::Result, typename Split::Type>;
    using Direct = DirectInvoker<typename Traits::Result, typename Split::Type>;

    static auto Make(F f) {
        // The lambda is mutable because f is a captured copy whose call operator may be non-const.
        // State held by value in f thus persists from one call to the next.
        return [f](const Value& self, std::span<const Value> args) mutable -> Value {
            T& object = SelfAs<T>(self);
            auto call = [&](auto&&... a) -> decltype(auto) {
                // The pointer form receives the address of an instance already found by SelfAs, so
                // the callable never sees null here.
                if constexpr (std::is_pointer_v<std::remove_cvref_t<SelfParam>>)
                    return std::invoke(f, &object, std::forward<decltype(a)>(a)...);
                else
                    return std::invoke(f, object, std::forward<decltype(a)>(a)...);
            };
            return Inv::Call(call, args);
        };
    }
    static auto MakeDirect(F f) {
        // This lambda holds its own copy of f, apart from the one in Make. Anything f captures by
        // value and modifies is therefore not shared between the two forms; capture by reference
        // or pointer where it must be.
        return [f](const Value& self, ArgumentSource& source, ArgumentSink& result) mutable {
            T& object = SelfAs<T>(self);
            auto call = [&](auto&&... a) -> decltype(auto) {
                if constexpr (std::is_pointer_v<std::remove_cvref_t<SelfParam>>)
                    return std::invoke(f, &object, std::forward<decltype(a)>(a)...);
                else
                    return std::invoke(f, object, std::forward<decltype(a)>(a)...);
            };
            Direct::Call(call, source, result);
        };
    }
};

/// A static call of F (function pointer or function object).
template <class F>
struct StaticCall {
    using Traits = CallableTraits<F>;
    using Inv = Invoker<typename Traits::Result, typename Traits::Args>;
    using Direct = DirectInvoker<typename Traits::Result, typename Traits::Args>;

    static auto Make(F f) {
        // The unnamed first parameter keeps the signature equal to that of instance calls, so both
        // kinds fit the same invoker field and callers need no separate path.
        return [f](const Value&, std::span<const Value> args) mutable -> Value { return Inv::Call(f, args); };
    }
    static auto MakeDirect(F f) {
        return [f](const Value&, ArgumentSource& source, ArgumentSink& result) mutable { Direct::Call(f, source, result); };
    }
};

/// The fast form of an overload made by Call from f, when its parameters allow one.
template <class Call, class F>
std::function<void(const Value&, ArgumentSource&, ArgumentSink&)> MakeDirectInvoker(const F& f) {
    // Takes f by const reference and copies it, leaving the original for the general invoker. The
    // empty function returned otherwise tells callers that there is no fast form.
    if constexpr (Call::Direct::enabled && std::is_copy_constructible_v<F>) return Call::MakeDirect(f);
    else return {};
}

template <class T, class... A>
T MakeValue(A&&... args) {
    // Parentheses come first because braces would prefer an initializer_list constructor: for
    // std::vector<int>, (3, 1) gives three elements and {3, 1} gives two. Braces serve types that
    // parentheses cannot construct, and they reject narrowing conversions at compile time.
    if constexpr (std::is_constructible_v<T, A&&...>) return T(std::forward<A>(args)...);
    else return T{std::forward<A>(args)...};
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    // Creating the entry is part of construction. If a later call in the chain throws, nothing is
    // rolled back: the type stays registered with the members added up to then.
    TypeBuilder(Registry& registry, std::string name, TypeKind kind) : registry_(registry), info_(Create(registry, std::move(name), kind)) {}
    /// Continues describing the registered entry `info` of T (Registry::Extend).
    TypeBuilder(Registry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    /// The path scripts reach the type by ("Host.Engine.Transform"); must be unique.
    TypeBuilder& ScriptPath(std::string path) {
        registry_.SetScriptPath(info_, std::move(path));
        return *this;
    }

    /// The registered base type (NotFoundError when B is not registered yet).
    template <class B>
    TypeBuilder& Base() {
        // std::is_base_of is also true for a class and itself, hence the second test, which stops
        // a type from becoming its own base and making walks along base() endless.
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() needs a base class of T");
        // The cast goes through T* because a void* carries no type. With multiple inheritance the
        // B part may lie at an offset inside T, and casting straight to B* would skip that
        // adjustment. The pointer passed in must therefore have come from a T*.
        detail::TypeEditor::SetBase(info_, registry_.Find<B>(), typeid(B),
                                    [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        // A new base changes the depth by which NearestType ranks candidates, so answers cached
        // before this call may no longer hold.
        registry_.ForgetNearestTypes();
        return *this;
    }

    /// A data member (read-only when const).
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        // M is deduced together with its const, so a member declared `const int id` arrives as
        // const int and becomes read-only without the tag.
        return AddField(std::move(name), member, std::is_const_v<M>);
    }
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member, ReadOnlyTag) {
        return AddField(std::move(name), member, true);
    }

    /// A getter (member function, or function taking the instance); read-only.
    template <class G>
    TypeBuilder& Property(std::string name, G getter) {
        // The nullptr makes S std::nullptr_t, which AddProperty tests at compile time to leave out
        // the setter.
        return AddProperty(std::move(name), std::move(getter), nullptr);
    }
    /// A getter and a setter (member function, or function taking the instance and the value).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        return AddProperty(std::move(name), std::move(getter), std::move(setter));
    }

    /// An instance method overload; `paramNames` (optional) name the parameters for listings.
    template <class F>
    TypeBuilder& Method(std::string name, F f, std::vector<std::string> paramNames = {}) {
        using Call = detail::SelfCall<T, F>;
        // Has to run before f is moved into Call::Make two lines down; afterwards f could be an
        // emptied object and the fast form would wrap that.
        auto direct = detail::MakeDirectInvoker<Call>(f);
        MethodOverload o = MakeOverload<typename Call::Inv>(std::move(name), std::move(paramNames), false, Call::Make(std::move(f)));
        o.direct = std::move(direct);
        detail::TypeEditor::AddMethod(info_, std::move(o));
        return *this;
    }

    /// A static method overload (function pointer or function object).
    template <class F>
    TypeBuilder& StaticMethod(std::string name, F f, std::vector<std::string> paramNames = {}) {
        using Call = detail::StaticCall<F>;
        // The copy is taken ahead of the move here as well.
        auto direct = detail::MakeDirectInvoker<Call>(f);
        MethodOverload o = MakeOverload<typename Call::Inv>(std::move(name), std::move(paramNames), true, Call::Make(std::move(f)));
        o.direct = std::move(direct);
        detail::TypeEditor::AddStaticMethod(info_, std::move(o));
        return *this;
    }

    /// A static data member (read-only when const).
    template <class M>
        requires(!std::is_function_v<M>)
    TypeBuilder& StaticField(std::string name, M* variable) {
        // The constraint keeps function pointers out, so passing `&GetCount` selects the getter
        // overload further down and does not treat the function as a variable.
        return AddStaticVariable(std::move(name), variable, std::is_const_v<M>);
    }
    template <class M>
        requires(!std::is_function_v<M>)
    TypeBuilder& StaticField(std::string name, M* variable, ReadOnlyTag) {
        return AddStaticVariable(std::move(name), variable, true);
    }
    /// A read-only static value computed by `getter` on each read.
    template <class G>
        requires std::is_invocable_v<G&>
    TypeBuilder& StaticField(std::string name, G getter) {
        // The getter runs again on each read and no result is stored, so the value can change
        // between reads although scripts cannot set it.
        detail::TypeEditor::AddStaticField(info_, MakeStatic(std::move(name), std::move(getter), nullptr));
        return *this;
    }

    /// A static getter, read-only.
    template <class G>
    TypeBuilder& StaticProperty(std::string name, G getter) {
        detail::TypeEditor::AddStaticProperty(info_, MakeStatic(std::move(name), std::move(getter), nullptr));
        return *this;
    }
    /// A static getter and setter.
    template <class G, class S>
    TypeBuilder& StaticProperty(std::string name, G getter, S setter) {
        detail::TypeEditor::AddStaticProperty(info_, MakeStatic(std::move(name), std::move(getter), std::move(setter)));
        return *this;
    }

    /// A constructor overload taking A...: a Struct is constructed by value (boxed), a
    /// HostClass with std::make_shared.
    template <class... A>
    TypeBuilder& Constructor(std::vector<std::string> paramNames = {}) {
        // Constructor would box a value or make a shared_ptr, neither of which suits an object
        // that its owner creates and manages.
        static_assert(!detail::IsEngineObject<T>, "engine objects are created by their owner; use ConstructWith");
        using Inv = detail::Invoker<Value, std::tuple<A...>>;
        std::function<Value(const Value&, std::span<const Value>)> invoker;
        // The kind is known only at run time, while constructibility is a compile-time property.
        // Both branches are compiled for each T, so the inner `if constexpr` is needed to keep
        // make_shared from being instantiated for a T that cannot take A....
        if (info_.kind() == TypeKind::HostClass) {
            if constexpr (std::is_constructible_v<T, A...>) {
                invoker = [](const Value&, std::span<const Value> args) -> Value {
                    auto make = [](auto&&... a) { return Value::BoxShared(std::make_shared<T>(std::forward<decltype(a)>(a)...)); };
                    return Inv::Call(make, args);
                };
            }
        } else if constexpr (std::is_move_constructible_v<T>) {
            invoker = [](const Value&, std::span<const Value> args) -> Value {
                auto make = [](auto&&... a) { return Value::Box<T>(detail::MakeValue<T>(std::forward<decltype(a)>(a)...)); };
                return Inv::Call(make, args);
            };
        }
        // An invoker still empty means that no branch above could build T, for example a HostClass
        // without a constructor taking A.... This surfaces when the type is registered, not when a
        // script first calls it.
        if (!invoker) throw ArgumentError(info_.name() + ": no constructor from these parameter types");
        MethodOverload overload = MakeOverload<Inv>(detail::TypeEditor::ShortName(info_), std::move(paramNames), true,
                                                    std::move(invoker));
        // The invoker is declared as returning Value, so the descriptor set by MakeOverload does
        // not name T. Replacing it lets listings show the constructed type.
        overload.result = TypeDesc::Named(TypeDescKind::Boxed, typeid(T));
        detail::TypeEditor::AddConstructor(info_, std::move(overload));
        return *this;
    }

    /// A constructor overload made by `factory`, whose result (T, std::shared_ptr<T>, or an
    /// engine object pointer) is converted as any result.
    template <class F>
    TypeBuilder& ConstructWith(F factory, std::vector<std::string> paramNames = {}) {
        using Call = detail::StaticCall<F>;
        // The result descriptor is left as deduced from the factory. No direct form is set for
        // constructors, so they run through the general invoker.
        detail::TypeEditor::AddConstructor(info_, MakeOverload<typename Call::Inv>(detail::TypeEditor::ShortName(info_),
                                                                                  std::move(paramNames), true,
                                                                                  Call::Make(std::move(factory))));
        return *this;
    }

    /// For component types: how to add one to a scene object.
    TypeBuilder& Factory(ComponentFactory factory) {
        detail::TypeEditor::SetFactory(info_, std::move(factory));
        return *this;
    }

    /// A named value of an Enum type.
    TypeBuilder& EnumValue(std::string name, T value)
        requires std::is_enum_v<T>
    {
        const auto raw = static_cast<std::underlying_type_t<T>>(value);
        detail::TypeEditor::AddEnumValue(info_, EnumValueInfo{std::move(name), static_cast<std::int64_t>(raw)});
        return *this;
    }

    const TypeInfo& info() const noexcept { return info_; }

private:
    static TypeInfo& Create(Registry& registry, std::string name, TypeKind kind) {
        // Runs before CreateType so that a kind that does not fit T leaves no entry behind. It
        // also needs `name` for its message, and the next statement moves it away.
        detail::TypeEditor::CheckKind(kind, detail::IsEngineObject<T>, std::is_class_v<T>, std::is_enum_v<T>, name);
        TypeInfo& info = registry.CreateType(std::type_index(typeid(T)), std::move(name), kind);
        // NearestType relies on this test to recognise ancestors of unregistered classes. The
        // lambda captures nothing, so it converts to the plain function pointer that the entry
        // stores.
        if constexpr (detail::IsEngineObject<T>)
            detail::TypeEditor::SetInstanceTest(info, [](const Object& o) {
                if constexpr (std::is_same_v<T, Object>) {
                    (void)o;
                    return true;
                } else {
                    // The pointer form of dynamic_cast yields null on a mismatch and does not
                    // throw. It succeeds for T and for classes derived from it.
                    return dynamic_cast<const T*>(&o) != nullptr;
                }
            });
        return info;
    }

    template <class Inv, class Fn>
    MethodOverload MakeOverload(std::string name, std::vector<std::string> paramNames, bool isStatic, Fn invoker) {
        // The error text quotes the name, so the check comes before the name is moved into the
        // overload.
        detail::TypeEditor::CheckParamNames(name, Inv::arity, paramNames);
        MethodOverload o;
        o.name = std::move(name);
        o.params = Inv::Params();
        o.paramNames = std::move(paramNames);
        o.result = Inv::Result();
        o.isStatic = isStatic;
        // Matching depends on the parameter types alone, so a plain function pointer is enough and
        // the callable need not be captured again.
        o.matcher = &Inv::Match;
        o.invoker = std::move(invoker);
        return o;
    }

    template <class M, class C>
    TypeBuilder& AddField(std::string name, M C::*member, bool readOnly) {
        static_assert(!std::is_function_v<M>, "Field needs a data member; use Property or Method for functions");
        // C is the class that declares the member, which may be a base of T. The instance is still
        // looked up as T.
        static_assert(std::is_base_of_v<C, T>, "data member of a class that T does not derive from");
        using D = std::remove_cv_t<M>;
        FieldInfo field;
        field.name = std::move(name);
        // The descriptor and the conversions below all use const D&, with D stripped of const, so
        // the advertised type and the accepted values follow one set of rules.
        field.type = ArgConv<const D&>::Desc();
        field.readOnly = readOnly;
        field.getter = [member](const Value& self) -> Value {
            return detail::ResultToValue<const D&>(detail::SelfAs<T>(self).*member);
        };
        field.directGetter = [member](const Value& self, ArgumentSink& out) {
            detail::AddArgument<const D&>(out, detail::SelfAs<T>(self).*member);
        };
        // An assignment to a const member would not compile even in a branch that is never run, so
        // constness is tested at compile time. The readOnly flag is an ordinary argument and can
        // be tested at run time.
        if constexpr (!std::is_const_v<M>) {
            if (!readOnly) {
                field.setter = [member](const Value& self, const Value& v) {
                    T& object = detail::SelfAs<T>(self);
                    // The conversion finishes before the assignment, so a value that does not
                    // convert leaves the member as it was.
                    object.*member = detail::ConvertArg<const D&>(v, 0);
                };
                // Types that cannot be read directly from a source leave directSetter empty; the
                // general setter still covers them.
                if constexpr (detail::IsDirectParam<const D&>()) {
                    field.directSetter = [member](const Value& self, ArgumentSource& in) {
                        T& object = detail::SelfAs<T>(self);
                        object.*member = detail::DirectArg<const D&>(in, 0);
                    };
                }
            }
        }
        detail::TypeEditor::AddField(info_, std::move(field));
        return *this;
    }

    template <class G, class S>
    TypeBuilder& AddProperty(std::string name, G getter, S setter) {
        using Get = detail::SelfCall<T, G>;
        // The instance is not counted: `[](const Transform& t) { ... }` has arity 0 and qualifies,
        // while a getter with an additional index parameter does not compile.
        static_assert(Get::Inv::arity == 0, "a property getter takes no arguments besides the instance");
        static_assert(!std::is_void_v<typename Get::Traits::Result>, "a property getter returns the value");
        PropertyInfo property;
        property.name = std::move(name);
        property.type = Get::Inv::Result();
        // Must precede the move of `getter` into the general form below, since this branch takes a
        // copy.
        if constexpr (std::is_copy_constructible_v<G>) {
            property.directGetter = [call = Get::MakeDirect(getter)](const Value& self, ArgumentSink& out) mutable {
                // A getter has no arguments to read, but the direct call signature requires a
                // source, so an empty one stands in.
                detail::EmptySource none;
                call(self, none, out);
            };
        }
        property.getter = [call = Get::Make(std::move(getter))](const Value& self) mutable -> Value {
            return call(self, {});
        };
        if constexpr (std::is_null_pointer_v<S>) {
            property.readOnly = true;
        } else {
            using Set = detail::SelfCall<T, S>;
            static_assert(Set::Inv::arity == 1, "a property setter takes one value besides the instance");
            if constexpr (Set::Direct::enabled && std::is_copy_constructible_v<S>) {
                property.directSetter = [call = Set::MakeDirect(setter)](const Value& self, ArgumentSource& in) mutable {
                    // A setter may return something, such as a reference to the object for
                    // chaining. Property assignment has no use for it, so the result goes to a
                    // local sink that is not read.
                    detail::DiscardSink discard;
                    call(self, in, discard);
                };
            }
            property.setter = [call = Set::Make(std::move(setter))](const Value& self, const Value& v) mutable {
                // The span views `v` in place as a one-element argument list. It is valid only
                // during the call, which is all the invoker needs.
                call(self, std::span<const Value>(&v, 1));
            };
        }
        detail::TypeEditor::AddProperty(info_, std::move(property));
        return *this;
    }

    template <class M>
    TypeBuilder& AddStaticVariable(std::string name, M* variable, bool readOnly) {
        using D = std::remove_cv_t<M>;
        StaticMemberInfo field;
        field.name = std::move(name);
        field.type = ArgConv<const D&>::Desc();
        field.readOnly = readOnly;
        // Only the address is captured, so reads follow later changes to the variable. The
        // variable has to live as long as the entry can be used, which statics and globals
        // satisfy.
        field.getter = [variable]() -> Value { return detail::ResultToValue<const D&>(*variable); };
        if constexpr (!std::is_const_v<M>) {
            if (!readOnly) field.setter = [variable](const Value& v) { *variable = detail::ConvertArg<const D&>(v, 0); };
        }
        detail::TypeEditor::AddStaticField(info_, std::move(field));
        return *this;
    }

    template <class G, class S>
    StaticMemberInfo MakeStatic(std::string name, G getter, S setter) {
        using Get = detail::StaticCall<G>;
        static_assert(Get::Inv::arity == 0, "a static getter takes no arguments");
        StaticMemberInfo member;
        member.name = std::move(name);
        member.type = Get::Inv::Result();
        // Static calls ignore self, so Nil fills that position, and the empty braces pass an
        // argument list of length zero.
        member.getter = [call = Get::Make(std::move(getter))]() mutable -> Value { return call(NilValue(), {}); };
        if constexpr (std::is_null_pointer_v<S>) {
            member.readOnly = true;
        } else {
            using Set = detail::StaticCall<S>;
            static_assert(Set::Inv::arity == 1, "a static setter takes one value");
            member.setter = [call = Set::Make(std::move(setter))](const Value& v) mutable {
                call(NilValue(), std::span<const Value>(&v, 1));
            };
        }
        return member;
    }

    // The builder owns neither object. It may be discarded at the end of the chain while the entry
    // lives on in the registry, but the registry has to outlive the builder.
    Registry& registry_;
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> Registry::Add(std::string name, TypeKind kind) {
    // The returned builder can be dropped at once: the type is already registered, only without
    // members, base or script path.
    return TypeBuilder<T>(*this, std::move(name), kind);
}

template <class T>
TypeBuilder<T> Registry::Extend() {
    // Searches the map directly because the public Find returns a const pointer, and the builder
    // needs a mutable entry. Kind and instance test stay as Add set them.
    const auto it = byType_.find(std::type_index(typeid(T)));
    if (it == byType_.end()) throw NotFoundError("cannot extend a type that is not registered: " + ReadableTypeName(typeid(T)));
    return TypeBuilder<T>(*this, *it->second);
}

}  // namespace Engine
