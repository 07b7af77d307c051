/*
 * Checks the SequenceUtils range helpers on standard containers, on lazy views and on empty input.
 * Element pickers are tested for both outcomes: First and Last throw when nothing fits, while
 * TryGet and the OrDefault forms fall back to a value-initialised result. The lazy views are
 * tested by counting selector calls or by holding an iterator and reading one element at a time,
 * which shows when the work is done. No mutable state is shared between the tests, so they can run
 * in any order.
 */
#include "foundation/SequenceUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <forward_list>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

const auto IsEven = [](int v) { return v % 2 == 0; };

TEST(SequenceUtilsTest, TryGetAndContains) {
    const std::map<std::string, int> ordered{{"a", 1}};
    const std::unordered_map<int, std::string> hashed{{7, "seven"}};
    EXPECT_EQ(SequenceUtils::TryGet(ordered, "a"), 1);
    // A missing key gives a value-initialised result, 0 here and the empty string below, so the
    // result alone does not tell an absent key from one stored with that value.
    EXPECT_EQ(SequenceUtils::TryGet(ordered, "missing"), 0);
    EXPECT_EQ(SequenceUtils::TryGet(hashed, 7), "seven");
    EXPECT_EQ(SequenceUtils::TryGet(hashed, 8), "");

    const std::list<std::string> names{"x", "y"};
    EXPECT_TRUE(SequenceUtils::Contains(names, "y"));
    EXPECT_FALSE(SequenceUtils::Contains(names, "z"));
    EXPECT_FALSE(SequenceUtils::Contains(std::vector<int>{}, 0));
}

TEST(SequenceUtilsTest, FirstAndLastWithAndWithoutSelector) {
    const std::vector<int> v{3, 8, 5, 6, 7};
    EXPECT_EQ(SequenceUtils::First(v), 3);
    EXPECT_EQ(SequenceUtils::First(v, IsEven), 8);
    EXPECT_EQ(SequenceUtils::Last(v), 7);
    // The last match is 6, not the last element: 7 comes later but is odd.
    EXPECT_EQ(SequenceUtils::Last(v, IsEven), 6);
    EXPECT_EQ(SequenceUtils::FirstOrDefault(v, IsEven), 8);
    EXPECT_EQ(SequenceUtils::LastOrDefault(v), 7);

    // Forward-only and lazy ranges take the same paths as vectors.
    const std::forward_list<int> fl{1, 2, 3, 4, 5};
    // std::forward_list has neither back() nor reverse iterators, so the last element has to be
    // found by walking forward.
    EXPECT_EQ(SequenceUtils::Last(fl), 5);
    EXPECT_EQ(SequenceUtils::Last(fl, IsEven), 4);
    // The filter keeps 8, 6 and 7 in source order; 5 fails the strict comparison.
    EXPECT_EQ(SequenceUtils::LastOrDefault(SequenceUtils::Where(v, [](int x) { return x > 5; })), 7);

    const std::vector<int> empty;
    const std::vector<int> odd{1, 3};
    EXPECT_THROW(SequenceUtils::First(empty), std::runtime_error);
    // A range that has elements but no match raises the same error as an empty one.
    EXPECT_THROW(SequenceUtils::First(odd, IsEven), std::runtime_error);
    EXPECT_THROW(SequenceUtils::Last(empty), std::runtime_error);
    EXPECT_THROW(SequenceUtils::Last(odd, IsEven), std::runtime_error);
    EXPECT_EQ(SequenceUtils::FirstOrDefault(empty), 0);
    EXPECT_EQ(SequenceUtils::FirstOrDefault(odd, IsEven), 0);
    EXPECT_EQ(SequenceUtils::LastOrDefault(empty), 0);
    EXPECT_EQ(SequenceUtils::LastOrDefault(odd, IsEven), 0);
    EXPECT_EQ(SequenceUtils::FirstOrDefault(std::vector<std::string>{}), "");
}

TEST(SequenceUtilsTest, CountAnyToListForEach) {
    const std::list<int> l{1, 2, 3, 4};
    EXPECT_EQ(SequenceUtils::Count(l), 4u);
    EXPECT_EQ(SequenceUtils::Count(l, IsEven), 2u);
    EXPECT_EQ(SequenceUtils::Count(SequenceUtils::Where(l, IsEven)), 2u);
    EXPECT_TRUE(SequenceUtils::Any(l));
    EXPECT_FALSE(SequenceUtils::Any(std::vector<int>{}));
    EXPECT_TRUE(SequenceUtils::Any(l, IsEven));
    // The largest element is 4, so the strict comparison rejects all four and the answer needs the
    // whole list.
    EXPECT_FALSE(SequenceUtils::Any(l, [](int x) { return x > 4; }));

    EXPECT_THAT(SequenceUtils::ToList(l), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(SequenceUtils::ToArray(SequenceUtils::Where(l, IsEven)), ElementsAre(2, 4));

    std::vector<int> seen;
    SequenceUtils::ForEach(l, [&](int x) { seen.push_back(x * 10); });
    EXPECT_THAT(seen, ElementsAre(10, 20, 30, 40));
}

TEST(SequenceUtilsTest, WhereIsLazyAndKeepsOrder) {
    int calls = 0;
    const std::vector<int> v{1, 2, 3, 4, 5, 6};
    // The counter is captured by reference, so any copy of the predicate inside the view still
    // adds to the same number.
    auto evens = SequenceUtils::Where(v, [&calls](int x) {
        ++calls;
        return x % 2 == 0;
    });
    EXPECT_EQ(calls, 0);
    auto it = evens.begin();
    EXPECT_EQ(*it, 2);
    // The predicate saw 1 and rejected it, then saw 2 and accepted it, which makes two calls.
    EXPECT_EQ(calls, 2);  // stopped at the first match
    // Iterating again starts from the beginning, so 2 appears in the list although the iterator
    // above already stands on it.
    EXPECT_THAT(SequenceUtils::ToList(evens), ElementsAre(2, 4, 6));

    // A temporary container is owned by the view.
    auto owned = SequenceUtils::Where(std::vector<int>{5, 10, 15}, [](int x) { return x > 7; });
    EXPECT_THAT(SequenceUtils::ToList(owned), ElementsAre(10, 15));
}

// The virtual destructor makes the hierarchy polymorphic, which dynamic_cast needs. Derived and
// Other are siblings, so an object of one can never be cast to the other.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    int id = 0;
};
struct Other : Base {};

TEST(SequenceUtilsTest, CastConvertsLazilyAndRaisesOnAnotherType) {
    const std::vector<std::any> values{std::any(1), std::any(2), std::any(std::string("three"))};
    auto ints = SequenceUtils::Cast<int>(values);  // nothing converted yet
    auto it = ints.begin();
    EXPECT_EQ(*it, 1);
    ++it;
    EXPECT_EQ(*it, 2);
    ++it;
    // Moving onto the string element is fine; the conversion fails when the element is read.
    EXPECT_THROW((void)*it, std::bad_any_cast);

    Derived d;
    d.id = 4;
    Other o;
    // The null entry checks that a null pointer passes through as null, while a non-null object of
    // the wrong type raises std::bad_cast.
    const std::vector<Base*> objects{&d, nullptr, &o};
    auto derived = SequenceUtils::Cast<Derived*>(objects);
    auto dit = derived.begin();
    EXPECT_EQ((*dit)->id, 4);
    ++dit;
    EXPECT_EQ(*dit, nullptr);
    ++dit;
    EXPECT_THROW((void)*dit, std::bad_cast);

    const std::vector<std::shared_ptr<Base>> shared{std::make_shared<Derived>(), std::make_shared<Other>()};
    auto sit = SequenceUtils::Cast<std::shared_ptr<Derived>>(shared).begin();
    EXPECT_NE(*sit, nullptr);
    ++sit;
    EXPECT_THROW((void)*sit, std::bad_cast);

    // Double to int conversion drops the fraction: 1.9 becomes 1 and -2.5 becomes -2, not -3.
    EXPECT_THAT(SequenceUtils::ToList(SequenceUtils::Cast<int>(std::vector<double>{1.9, -2.5})), ElementsAre(1, -2));
}

TEST(SequenceUtilsTest, SelectNotNullCallsTheSelectorOncePerElementWhenReached) {
    int calls = 0;
    const std::vector<int> v{1, 2, 3, 4, 5};
    auto halves = SequenceUtils::SelectNotNull(v, [&calls](int x) -> std::optional<int> {
        ++calls;
        if (x % 2 != 0) return std::nullopt;
        return x / 2;
    });
    EXPECT_EQ(calls, 0);
    auto it = halves.begin();
    // begin() already runs the selector until a result is kept: 1 is dropped and 2 gives 1, so two
    // calls happen before the first read.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(*it, 1);
    EXPECT_EQ(*it, 1);  // reading again does not call the selector
    EXPECT_EQ(calls, 2);
    std::vector<int> rest;
    for (++it; it != halves.end(); ++it) rest.push_back(*it);
    EXPECT_THAT(rest, ElementsAre(2));
    // The loop took the three remaining elements: 3 is dropped, 4 gives 2, and 5 is tried and
    // dropped before the end is reached.
    EXPECT_EQ(calls, 5);

    // Pointer results are passed on as they are, null ones dropped.
    const std::vector<std::string> names{"a", "skip", "b"};
    const std::map<std::string, int> table{{"a", 1}, {"b", 2}};
    // The pointers refer to values inside the table, so the table must outlive the view and stay
    // unchanged while they are read.
    auto found = SequenceUtils::SelectNotNull(names, [&](const std::string& n) -> const int* {
        const auto f = table.find(n);
        return f == table.end() ? nullptr : &f->second;
    });
    std::vector<int> values;
    for (const int* p : found) values.push_back(*p);
    EXPECT_THAT(values, ElementsAre(1, 2));

    EXPECT_THAT(SequenceUtils::ToList(SequenceUtils::SelectNotNull(std::vector<int>{1, 2}, [](int) -> int* { return nullptr; })),
                IsEmpty());
}

TEST(SequenceUtilsTest, ToDictionaryMapsKeysAndRaisesOnRepeatedKeys) {
    const std::vector<std::string> words{"apple", "kiwi", "banana"};
    const auto lengths = SequenceUtils::ToDictionary(
        words, [](const std::string& w) { return w.front(); }, [](const std::string& w) { return w.size(); });
    EXPECT_THAT(lengths, UnorderedElementsAre(Pair('a', 5u), Pair('k', 4u), Pair('b', 6u)));

    // Without a value selector the element itself becomes the value.
    const auto byLength = SequenceUtils::ToDictionary(words, [](const std::string& w) { return w.size(); });
    EXPECT_THAT(byLength, UnorderedElementsAre(Pair(5u, "apple"), Pair(4u, "kiwi"), Pair(6u, "banana")));

    const std::vector<std::string> clash{"one", "two"};
    // Both words have length 3. The second must raise an error, not overwrite the first or be
    // dropped silently.
    EXPECT_THROW(SequenceUtils::ToDictionary(clash, [](const std::string& w) { return w.size(); }),
                 std::runtime_error);
}

}  // namespace
