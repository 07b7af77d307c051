#pragma once
// Result and parameter types of functions, function pointers, lambdas and member
// functions, for the registration templates.
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace Engine::detail {

template <class R, class... A>
struct Signature {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

/// Free functions, function pointers and function objects with one non-template call operator.
template <class F>
struct CallableTraits : CallableTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... A, bool NE>
struct CallableTraits<R(A...) noexcept(NE)> : Signature<R, A...> {};
template <class R, class... A, bool NE>
struct CallableTraits<R (*)(A...) noexcept(NE)> : Signature<R, A...> {};
template <class R, class... A, bool NE>
struct CallableTraits<R (&)(A...) noexcept(NE)> : Signature<R, A...> {};
// Call operators of function objects (the class is the function object's, not a self).
template <class R, class C, class... A, bool NE>
struct CallableTraits<R (C::*)(A...) noexcept(NE)> : Signature<R, A...> {};
template <class R, class C, class... A, bool NE>
struct CallableTraits<R (C::*)(A...) const noexcept(NE)> : Signature<R, A...> {};

/// Pointers to member functions: the declaring class, the result and the parameters.
template <class M>
struct MemberFunctionTraits;
template <class R, class C, class... A, bool NE>
struct MemberFunctionTraits<R (C::*)(A...) noexcept(NE)> : Signature<R, A...> {
    using Class = C;
};
template <class R, class C, class... A, bool NE>
struct MemberFunctionTraits<R (C::*)(A...) const noexcept(NE)> : Signature<R, A...> {
    using Class = C;
};

/// A tuple's first element type (void when empty) and the tuple of the others.
template <class Tuple>
struct TupleTail;
template <>
struct TupleTail<std::tuple<>> {
    using Head = void;
    using Type = std::tuple<>;
};
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
    using Head = H;
    using Type = std::tuple<T...>;
};

}  // namespace Engine::detail
