#pragma once
// Generic sequence operations over any range (containers, views, ...): filter, first, last,
// count, conversion to a vector or a map, used instead of a general query library.
//
// Where, Cast and SelectNotNull are lazy: they return input views that call the selector
// only while being iterated, and that refer to a range passed as an lvalue (which must then
// outlive the view) or own one passed as an rvalue. A view is iterated through a non-const
// object and each begin() starts over. Selectors are called as const function objects; a
// selector that keeps state keeps it through a capture by reference. (The views are our own:
// clang 14 cannot compile the standard library's views of libstdc++ 12.)
//
// Errors raise: First/Last on no (matching) element and ToDictionary on a repeated key throw
// std::runtime_error; Cast throws std::bad_any_cast / std::bad_cast for an element of
// another type when that element is reached.
#include <any>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>  // range concepts and access only: views are our own
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace SequenceUtilsDetail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The element type SelectNotNull yields for a selector result: optionals are unwrapped.
template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};

// Whether T is a shared_ptr to a polymorphic class.
template <class T>
struct IsPolymorphicShared : std::false_type {};
template <class T>
struct IsPolymorphicShared<std::shared_ptr<T>> : std::is_polymorphic<T> {};

// Converts one element for Cast: std::any by any_cast, polymorphic pointers and shared
// pointers by checked downcast (a null element stays null), anything else by static_cast
// where the target is constructible from the element.
template <class T, class E>
T CastElement(E&& element) {
    using D = std::remove_cvref_t<E>;
    if constexpr (std::is_same_v<D, std::any>) {
        return std::any_cast<T>(element);
    } else if constexpr (std::is_pointer_v<D> && std::is_pointer_v<T> &&
                         std::is_polymorphic_v<std::remove_pointer_t<D>>) {
        if (element == nullptr) return nullptr;
        T result = dynamic_cast<T>(element);
        if (result == nullptr) throw std::bad_cast();
        return result;
    } else if constexpr (IsPolymorphicShared<D>::value && IsPolymorphicShared<T>::value) {
        if (element == nullptr) return nullptr;
        T result = std::dynamic_pointer_cast<typename T::element_type>(element);
        if (result == nullptr) throw std::bad_cast();
        return result;
    } else {
        static_assert(std::is_constructible_v<T, E>, "Cast: the element type does not convert to the target type");
        return static_cast<T>(std::forward<E>(element));
    }
}

// The source of a lazy view: a pointer to a range passed as an lvalue, or the range itself
// (moved in) when passed as an rvalue.
template <class R>
class Source {
    static constexpr bool kBorrowed = std::is_lvalue_reference_v<R>;
    using Stored = std::conditional_t<kBorrowed, std::remove_reference_t<R>*, std::remove_cvref_t<R>>;

    static Stored Store(R&& range) {
        if constexpr (kBorrowed) return &range;
        else return std::move(range);
    }

public:
    explicit Source(R&& range) : stored_(Store(std::forward<R>(range))) {}
    auto& Get() {
        if constexpr (kBorrowed) return *stored_;
        else return stored_;
    }

private:
    Stored stored_;
};

template <class R>
using SourceIterator = decltype(std::ranges::begin(std::declval<Source<R>&>().Get()));
template <class R>
using SourceSentinel = decltype(std::ranges::end(std::declval<Source<R>&>().Get()));

// The elements of a range that satisfy a predicate, by reference, in order.
template <class R, class Pred>
class WhereView {
public:
    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = std::iter_value_t<SourceIterator<R>>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(SourceIterator<R> it, SourceSentinel<R> end, const Pred* pred)
            : it_(std::move(it)), end_(std::move(end)), pred_(pred) {
            Settle();
        }
        decltype(auto) operator*() const { return *it_; }
        Iterator& operator++() {
            ++it_;
            Settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& i, std::default_sentinel_t) { return i.it_ == i.end_; }

    private:
        void Settle() {
            while (it_ != end_ && !std::invoke(*pred_, *it_)) ++it_;
        }

        SourceIterator<R> it_{};
        SourceSentinel<R> end_{};
        const Pred* pred_ = nullptr;
    };

    WhereView(R&& range, Pred pred) : source_(std::forward<R>(range)), pred_(std::move(pred)) {}
    Iterator begin() { return Iterator(std::ranges::begin(source_.Get()), std::ranges::end(source_.Get()), &pred_); }
    std::default_sentinel_t end() const { return {}; }

private:
    Source<R> source_;
    Pred pred_;
};

// The elements of a range converted to T by CastElement each time one is read.
template <class T, class R>
class CastView {
public:
    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(SourceIterator<R> it, SourceSentinel<R> end) : it_(std::move(it)), end_(std::move(end)) {}
        T operator*() const { return CastElement<T>(*it_); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& i, std::default_sentinel_t) { return i.it_ == i.end_; }

    private:
        SourceIterator<R> it_{};
        SourceSentinel<R> end_{};
    };

    explicit CastView(R&& range) : source_(std::forward<R>(range)) {}
    Iterator begin() { return Iterator(std::ranges::begin(source_.Get()), std::ranges::end(source_.Get())); }
    std::default_sentinel_t end() const { return {}; }

private:
    Source<R> source_;
};

// The non-none results of a selector over a range. Each element's selector runs once, when
// iteration reaches it, and the result is kept for reading; std::optional results are
// unwrapped, pointer-like results are passed on as they are.
template <class R, class F>
class SelectNotNullView {
    using Result = std::remove_cvref_t<std::invoke_result_t<const F&, std::iter_reference_t<SourceIterator<R>>>>;

public:
    using Value = typename Unwrapped<Result>::type;

    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(SourceIterator<R> it, SourceSentinel<R> end, const F* fn)
            : it_(std::move(it)), end_(std::move(end)), fn_(fn) {
            Settle();
        }
        const Value& operator*() const { return *current_; }
        Iterator& operator++() {
            ++it_;
            Settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& i, std::default_sentinel_t) { return !i.current_.has_value(); }

    private:
        // Moves to the first element at or after it_ whose result is not none.
        void Settle() {
            current_.reset();
            for (; it_ != end_; ++it_) {
                Result r = std::invoke(*fn_, *it_);
                if (!r) continue;
                if constexpr (IsOptional<Result>::value) current_.emplace(std::move(*r));
                else current_.emplace(std::move(r));
                return;
            }
        }

        SourceIterator<R> it_{};
        SourceSentinel<R> end_{};
        const F* fn_ = nullptr;
        std::optional<Value> current_;
    };

    SelectNotNullView(R&& range, F fn) : source_(std::forward<R>(range)), fn_(std::move(fn)) {}
    Iterator begin() { return Iterator(std::ranges::begin(source_.Get()), std::ranges::end(source_.Get()), &fn_); }
    std::default_sentinel_t end() const { return {}; }

private:
    Source<R> source_;
    F fn_;
};

}  // namespace SequenceUtilsDetail

class SequenceUtils {
public:
    SequenceUtils() = delete;

    /// The value for `key`, or a default-constructed value when absent (nothing is logged).
    template <class Map, class Key>
    static typename Map::mapped_type TryGet(const Map& dict, const Key& key) {
        const auto it = dict.find(key);
        return it == dict.end() ? typename Map::mapped_type{} : it->second;
    }

    /// Whether an element equals `source`.
    template <std::ranges::input_range R, class T>
    static bool Contains(R&& list, const T& source) {
        for (auto&& element : list)
            if (element == source) return true;
        return false;
    }

    /// The first element; raises when there is none.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> First(R&& enumerable) {
        auto it = std::ranges::begin(enumerable);
        if (it == std::ranges::end(enumerable)) throw std::runtime_error("First: the sequence has no elements");
        return *it;
    }
    /// The first element matching `selector`; raises when there is none.
    template <std::ranges::input_range R, class Pred>
    static std::ranges::range_value_t<R> First(R&& enumerable, Pred selector) {
        for (auto&& element : enumerable)
            if (std::invoke(selector, element)) return element;
        throw std::runtime_error("First: no element matches");
    }

    /// As First, but a default-constructed value when there is none.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> FirstOrDefault(R&& list) {
        auto it = std::ranges::begin(list);
        return it == std::ranges::end(list) ? std::ranges::range_value_t<R>{} : *it;
    }
    template <std::ranges::input_range R, class Pred>
    static std::ranges::range_value_t<R> FirstOrDefault(R&& list, Pred selector) {
        for (auto&& element : list)
            if (std::invoke(selector, element)) return element;
        return std::ranges::range_value_t<R>{};
    }

    /// The last element; raises when there is none.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> Last(R&& list) {
        return LastOrThrow(list, [](const auto&) { return true; }, "Last: the sequence has no elements");
    }
    /// The last element matching `predicate`; raises when there is none.
    template <std::ranges::input_range R, class Pred>
    static std::ranges::range_value_t<R> Last(R&& list, Pred predicate) {
        return LastOrThrow(list, predicate, "Last: no element matches");
    }

    /// As Last, but a default-constructed value when there is none.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> LastOrDefault(R&& list) {
        return FindLast(list, [](const auto&) { return true; }).value_or(std::ranges::range_value_t<R>{});
    }
    template <std::ranges::input_range R, class Pred>
    static std::ranges::range_value_t<R> LastOrDefault(R&& list, Pred selector) {
        return FindLast(list, selector).value_or(std::ranges::range_value_t<R>{});
    }

    /// Number of elements.
    template <std::ranges::input_range R>
    static std::size_t Count(R&& list) {
        if constexpr (std::ranges::sized_range<R>) return static_cast<std::size_t>(std::ranges::size(list));
        else return static_cast<std::size_t>(std::ranges::distance(list));
    }
    /// Number of elements matching `selector`.
    template <std::ranges::input_range R, class Pred>
    static std::size_t Count(R&& list, Pred selector) {
        std::size_t n = 0;
        for (auto&& element : list)
            if (std::invoke(selector, element)) ++n;
        return n;
    }

    /// A lazy view of the elements matching `selector`, in order.
    template <std::ranges::input_range R, class Pred>
    static auto Where(R&& list, Pred selector) {
        return SequenceUtilsDetail::WhereView<R, Pred>(std::forward<R>(list), std::move(selector));
    }

    /// Whether there is any element.
    template <std::ranges::input_range R>
    static bool Any(R&& list) {
        return std::ranges::begin(list) != std::ranges::end(list);
    }
    /// Whether any element matches `selector`.
    template <std::ranges::input_range R, class Pred>
    static bool Any(R&& list, Pred selector) {
        for (auto&& element : list)
            if (std::invoke(selector, element)) return true;
        return false;
    }

    /// A new vector of the elements in order.
    template <std::ranges::input_range R>
    static std::vector<std::ranges::range_value_t<R>> ToList(R&& list) {
        std::vector<std::ranges::range_value_t<R>> out;
        if constexpr (std::ranges::sized_range<R>) out.reserve(std::ranges::size(list));
        for (auto&& element : list) out.push_back(element);
        return out;
    }
    /// Same as ToList: a vector is this code base's array.
    template <std::ranges::input_range R>
    static std::vector<std::ranges::range_value_t<R>> ToArray(R&& list) {
        return ToList(std::forward<R>(list));
    }

    /// Calls `action` on each element in order.
    template <std::ranges::input_range R, class Action>
    static void ForEach(R&& enumerable, Action action) {
        for (auto&& element : enumerable) std::invoke(action, element);
    }

    /// A lazy view of the elements converted to T (see the file comment for the rules).
    template <class T, std::ranges::input_range R>
    static auto Cast(R&& list) {
        return SequenceUtilsDetail::CastView<T, R>(std::forward<R>(list));
    }

    /// A lazy view of the results of `selector` that are not none (null pointers, empty
    /// smart pointers, empty optionals), in order; optional results are unwrapped.
    template <std::ranges::input_range R, class F>
    static auto SelectNotNull(R&& enumerable, F selector) {
        return SequenceUtilsDetail::SelectNotNullView<R, F>(std::forward<R>(enumerable), std::move(selector));
    }

    /// A new map from each element's key to its value; raises on a repeated key.
    template <std::ranges::input_range R, class KeySel, class ValueSel>
    static auto ToDictionary(R&& list, KeySel keySelector, ValueSel valueSelector) {
        using Element = std::ranges::range_reference_t<R>&;  // elements are passed as lvalues
        using Key = std::remove_cvref_t<std::invoke_result_t<KeySel&, Element>>;
        using Value = std::remove_cvref_t<std::invoke_result_t<ValueSel&, Element>>;
        std::unordered_map<Key, Value> map;
        for (auto&& element : list) {
            if (!map.try_emplace(std::invoke(keySelector, element), std::invoke(valueSelector, element)).second)
                throw std::runtime_error("ToDictionary: repeated key");
        }
        return map;
    }
    /// A new map from each element's key to the element; raises on a repeated key.
    template <std::ranges::input_range R, class KeySel>
    static auto ToDictionary(R&& list, KeySel keySelector) {
        return ToDictionary(std::forward<R>(list), std::move(keySelector),
                            [](const auto& element) { return std::ranges::range_value_t<R>(element); });
    }

private:
    // The last element matching `pred`, searching from the back where the range allows.
    template <class R, class Pred>
    static std::optional<std::ranges::range_value_t<R>> FindLast(R& list, Pred pred) {
        if constexpr (std::ranges::bidirectional_range<R> && std::ranges::common_range<R>) {
            auto it = std::ranges::end(list);
            const auto begin = std::ranges::begin(list);
            while (it != begin) {
                --it;
                if (std::invoke(pred, *it)) return *it;
            }
            return std::nullopt;
        } else {
            std::optional<std::ranges::range_value_t<R>> last;
            for (auto&& element : list)
                if (std::invoke(pred, element)) last = element;
            return last;
        }
    }
    template <class R, class Pred>
    static std::ranges::range_value_t<R> LastOrThrow(R& list, Pred pred, const char* message) {
        auto last = FindLast(list, pred);
        if (!last) throw std::runtime_error(message);
        return std::move(*last);
    }
};
