// String-keyed maps as Values: conversions both ways, match scores, declared types, and a
// registered map field read, written and listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/Value.h"

namespace {

using namespace Engine;
using ::testing::HasSubstr;

// Converts string-keyed C++ maps to reflection Values and back, and checks contents, key order,
// error texts, match scores and printed types. ToValue and FromValue do the conversions, while
// ValueTraits supplies the score and the declared type for the same C++ type. The last test goes
// through a registry, where field reads and writes follow the same conversion rules. MapProbe is a
// bare engine object for testing references held inside maps.
class MapProbe : public Object {
public:
    using Object::Object;
};

using Clips = std::map<std::string, std::map<std::string, Ref<MapProbe>>>;

// The fields cover a nested map of object references, an unordered map, and a map of lists that is
// registered as read-only.
struct MapHolder {
    Clips dict;
    std::unordered_map<std::string, int> counts;
    std::map<std::string, std::vector<std::string>> tags;
};

// Turns the outcome into text so that one matcher covers both results: a call that does not throw
// gives a text no expected message matches. Exceptions of other types pass through and fail the
// test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ReflectionError& e) {
        return e.what();
    }
    return "(no error)";
}

// Keeps the order stored in the Value and does not sort, so comparing the result also checks the
// order.
std::vector<std::string> KeysOf(const Value& v) {
    std::vector<std::string> keys;
    for (const auto& entry : v.AsMap()) keys.push_back(entry.first);
    return keys;
}

// Checks the keys, the way back and the score for one map. A failed ASSERT leaves just this
// helper, so the caller goes on with its other maps.
template <class M>
void ExpectRoundTrip(const M& original, const std::vector<std::string>& keys) {
    const Value v = ToValue(original);
    ASSERT_EQ(v.kind(), ValueKind::Map);
    EXPECT_EQ(KeysOf(v), keys);
    EXPECT_EQ(FromValue<M>(v), original);
    EXPECT_EQ(ValueTraits<M>::Match(v), MatchScore::Exact);
}

TEST(ValueMapTest, MapsRoundTripInKeyOrder) {
    // Unordered maps come out sorted, so what scripts see does not depend on hashing.
    ExpectRoundTrip(std::map<std::string, int>{{"b", 2}, {"a", 1}, {"c", 3}}, {"a", "b", "c"});
    // The empty string is a valid key and sorts first.
    ExpectRoundTrip(std::unordered_map<std::string, std::string>{{"zeta", "z"}, {"alpha", "a"}, {"mid", "m"}, {"", "e"}},
                    {"", "alpha", "mid", "zeta"});
    // The inner map of w is empty and must come back as an empty map, not vanish.
    ExpectRoundTrip(std::map<std::string, std::map<std::string, double>>{{"x", {{"p", 0.5}}}, {"w", {}}}, {"w", "x"});
    ExpectRoundTrip(std::map<std::string, std::vector<int>>{{"odd", {1, 3}}, {"none", {}}}, {"none", "odd"});
    ExpectRoundTrip(std::unordered_map<std::string, std::map<std::string, bool>>{{"on", {{"k", true}}}}, {"on"});
    // The length is given explicitly because the string starts with a zero byte, where a plain
    // literal would end. The map's transparent comparator shows that other orderings are accepted
    // as well.
    ExpectRoundTrip(std::map<std::string, std::string, std::less<>>{{"k", std::string("\0v", 2)}}, {"k"});
    ExpectRoundTrip(std::map<std::string, int>{}, {});

    // Nested values keep their kinds.
    const Value nested = ToValue(std::map<std::string, std::map<std::string, std::vector<int>>>{{"a", {{"b", {7}}}}});
    // Entries are reached by position because a map Value is a sequence of key and value pairs.
    const Value& inner = nested.AsMap().at(0).second;
    ASSERT_EQ(inner.kind(), ValueKind::Map);
    ASSERT_EQ(inner.AsMap().at(0).second.kind(), ValueKind::List);
    EXPECT_EQ(inner.AsMap().at(0).second.AsList().at(0).AsInt(), 7);
}

TEST(ValueMapTest, EngineObjectsInMapsReadNilOnceFreed) {
    auto win = std::make_unique<MapProbe>("win");
    auto lose = std::make_unique<MapProbe>("lose");
    const Clips clips = {{"ab", {{"win", Ref<MapProbe>(win.get())}, {"lose", Ref<MapProbe>(lose.get())}}}};
    const Value v = ToValue(clips);
    EXPECT_EQ(FromValue<Clips>(v), clips);

    // The object is freed while the Value still refers to it. From here on its entry must read as
    // nil and not as a dangling pointer.
    lose.reset();
    const Value& ab = v.AsMap().at(0).second;
    // The key stays although its object is gone. Keys are sorted, so lose is entry 0 and win is
    // entry 1 below.
    ASSERT_EQ(KeysOf(ab), (std::vector<std::string>{"lose", "win"}));
    EXPECT_TRUE(ab.AsMap().at(0).second.IsNil());
    EXPECT_EQ(ab.AsMap().at(1).second.AsObject(), win.get());
    // Converting back must not fail on the freed object; it yields an empty reference under the
    // same key.
    const Clips back = FromValue<Clips>(v);
    EXPECT_EQ(back.at("ab").at("lose").Get(), nullptr);
    EXPECT_EQ(back.at("ab").at("win").Get(), win.get());
}

TEST(ValueMapTest, ConversionFromOtherValues) {
    using IntMap = std::map<std::string, int>;
    // An empty script table reads as an empty list: it is an empty map too.
    EXPECT_TRUE(FromValue<IntMap>(Value(Value::List{})).empty());
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // argument; IntMap avoids the same problem by being an alias.
    EXPECT_TRUE((FromValue<std::unordered_map<std::string, int>>(Value(Value::List{})).empty()));
    // A repeated key keeps its last entry.
    EXPECT_EQ(FromValue<IntMap>(Value(Value::Map{{"k", Value(1)}, {"k", Value(2)}})), (IntMap{{"k", 2}}));
    // Integral floats convert, as they do for other integers.
    EXPECT_EQ(FromValue<IntMap>(Value(Value::Map{{"k", Value(4.0)}})), (IntMap{{"k", 4}}));

    struct Case {
        Value value;
        const char* error;
    };
    // A list converts only when it is empty; one with elements has no keys to offer. When a single
    // entry is wrong, the message names its key, here b and not the valid a.
    const Case cases[] = {
        {Value(Value::List{Value(1)}), "expected map<string, int>, got list"},
        {Value(3), "expected map<string, int>, got int"},
        {Value(), "expected map<string, int>, got nil"},
        {Value(Value::Map{{"a", Value(1)}, {"b", Value("x")}}), "entry 'b': expected int, got string"},
    };
    for (const Case& c : cases) EXPECT_THAT(ErrorOf([&] { FromValue<IntMap>(c.value); }), HasSubstr(c.error)) << c.error;
    // 2.5 has a fractional part, so it is refused where 4.0 above was accepted. Each level of
    // nesting adds its own key to the message, outermost first.
    const Value deep(Value::Map{{"outer", Value(Value::Map{{"inner", Value(2.5)}})}});
    EXPECT_THAT(ErrorOf([&] { FromValue<std::map<std::string, IntMap>>(deep); }),
                HasSubstr("entry 'outer': entry 'inner': expected int, got float 2.5"));

    EXPECT_EQ(ValueKindName(ValueKind::Map), "map");
    EXPECT_EQ(Value(Value::Map{}).TypeName(), "map");
    // The accessors do no conversion: even an empty map is refused as a list, although FromValue
    // takes an empty list as a map.
    EXPECT_THAT(ErrorOf([] { (void)Value(1).AsMap(); }), HasSubstr("expected map, got int"));
    EXPECT_THAT(ErrorOf([] { (void)Value(Value::Map{}).AsList(); }), HasSubstr("expected list, got map"));
}

// The scores decide which overload a script call picks. A map scores as its weakest entry: an
// exact 1 beside a 2.0 gives Convert, and beside a string gives None.
TEST(ValueMapTest, MatchScoresRankMapsLikeLists) {
    using IntMap = std::map<std::string, int>;
    const std::pair<Value, int> cases[] = {
        {Value(Value::Map{{"a", Value(1)}}), MatchScore::Exact},
        {Value(Value::Map{}), MatchScore::Exact},
        {Value(Value::Map{{"a", Value(1)}, {"b", Value(2.0)}}), MatchScore::Convert},  // the weakest entry counts
        {Value(Value::List{}), MatchScore::Convert},
        {Value(Value::Map{{"a", Value(1)}, {"b", Value("x")}}), MatchScore::None},
        {Value(Value::List{Value(1)}), MatchScore::None},
        {Value(), MatchScore::None},
    };
    for (const auto& [value, score] : cases) EXPECT_EQ(ValueTraits<IntMap>::Match(value), score) << value.TypeName();
    // An empty table prefers a list parameter; a table with keys prefers the map one.
    EXPECT_GT(ValueTraits<std::vector<int>>::Match(Value(Value::List{})), ValueTraits<IntMap>::Match(Value(Value::List{})));
    // This value is Exact for IntMap, as the first case shows, so None for the list leaves no tie
    // between the two.
    const Value keyed(Value::Map{{"a", Value(1)}});
    EXPECT_EQ(ValueTraits<std::vector<int>>::Match(keyed), MatchScore::None);
}

// Ordered and unordered maps print alike, since scripts see no difference between them. A trailing
// question mark stands for an optional.
TEST(ValueMapTest, DeclaredTypesPrintAsMapOfString) {
    const std::pair<TypeDesc, const char*> cases[] = {
        {ValueTraits<std::map<std::string, int>>::Desc(), "map<string, int>"},
        {ValueTraits<std::unordered_map<std::string, std::uint8_t>>::Desc(), "map<string, uint8>"},
        {ValueTraits<std::map<std::string, std::map<std::string, std::vector<std::string>>>>::Desc(),
         "map<string, map<string, list<string>>>"},
        {ValueTraits<std::optional<std::map<std::string, bool>>>::Desc(), "map<string, bool>?"},
        {ValueTraits<std::vector<std::map<std::string, double>>>::Desc(), "list<map<string, double>>"},
    };
    for (const auto& [desc, text] : cases) EXPECT_EQ(desc.ToString(), text);
    // Keys are strings in every map type, so a description is built from the element type alone.
    const TypeDesc map = TypeDesc::MapOf(TypeDesc::Primitive(TypeDescKind::String));
    EXPECT_EQ(map.kind(), TypeDescKind::Map);
    EXPECT_EQ(map.element(), TypeDesc::Primitive(TypeDescKind::String));
    EXPECT_EQ(map, (ValueTraits<std::map<std::string, std::string>>::Desc()));
    EXPECT_FALSE(map == ValueTraits<std::vector<std::string>>::Desc());  // same element, other kind
}

TEST(ValueMapTest, RegisteredMapFieldsReadWriteAndList) {
    // A registry of its own keeps the dump below limited to what this test adds.
    Registry registry;
    // The probe has to be registered too, because the dump prints the element type of dict by its
    // script path.
    registry.Add<MapProbe>("MapTest::Probe", TypeKind::Class).ScriptPath("Host.MapTest.Probe");
    registry.Add<MapHolder>("MapTest::Holder", TypeKind::HostClass)
        .ScriptPath("Host.MapTest.Holder")
        .Field("dict", &MapHolder::dict)
        .Field("counts", &MapHolder::counts)
        .Field("tags", &MapHolder::tags, ReadOnly);
    const TypeInfo& type = *registry.Find<MapHolder>();

    auto holder = std::make_shared<MapHolder>();
    // The box shares ownership of the holder, so a write through the Value can be checked directly
    // on the C++ object.
    const Value self = Value::FromBox(holder, type);
    auto probe = std::make_unique<MapProbe>("clip");
    // A single Set converts both map levels and turns the object Value into a Ref.
    type.FindField("dict")->Set(self, Value(Value::Map{{"ab", Value(Value::Map{{"win", Value(probe.get())}})}}));
    EXPECT_EQ(holder->dict.at("ab").at("win").Get(), probe.get());
    type.FindField("counts")->Set(self, Value(Value::List{}));
    EXPECT_TRUE(holder->counts.empty());
    // Filled from C++ in unsorted order; reading the field must still give sorted keys.
    holder->counts = {{"spins", 3}, {"bets", 2}};
    EXPECT_EQ(KeysOf(type.FindField("counts")->Get(self)), (std::vector<std::string>{"bets", "spins"}));
    // A failed write reports the key of the bad entry, just as a direct conversion does.
    EXPECT_THAT(ErrorOf([&] { type.FindField("counts")->Set(self, Value(Value::Map{{"x", Value("y")}})); }),
                HasSubstr("entry 'x': expected int, got string"));

    const std::string api = DumpApi(registry);
    // The newline is part of each expected text, so the first two lines also show that no
    // read-only mark follows the type.
    for (const char* line : {
             "  field dict: map<string, map<string, Host.MapTest.Probe>>\n",
             "  field counts: map<string, int>\n",
             "  field tags: map<string, list<string>> (read-only)\n",
         })
        EXPECT_THAT(api, HasSubstr(line));
}

}  // namespace
