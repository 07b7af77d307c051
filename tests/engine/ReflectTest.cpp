// Reflection registry: members through the base chain, overload resolution, Value
// conversions, callbacks both ways, boxed values, object handles and the API listing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

using Bytes = std::vector<std::uint8_t>;

// The one-byte underlying type limits what converts: 2 reads as Angry, while 300 is refused.
enum class RtMood : std::uint8_t { Calm = 0, Angry = 2 };

struct RtPoint {
    float x = 0;
    float y = 0;
    float Length() const { return std::sqrt(x * x + y * y); }
    void Scale(float k) {
        x *= k;
        y *= k;
    }
};

// Boxed multiple inheritance: the registered base is not the first base class.
struct RtTagA {
    virtual ~RtTagA() = default;
    int a = 1;
};
struct RtTagB {
    int b = 2;
};
// RtTagA brings a vtable pointer and an int, so the RtTagB part does not start where RtTagged
// does. A pointer to the whole must be adjusted before it is used as the base.
struct RtTagged : RtTagA, RtTagB {
    int c = 3;
};

class RtBuffer {
public:
    RtBuffer() = default;
    // Copies character by character, so zero bytes inside the string are kept.
    explicit RtBuffer(const std::string& initial) : bytes(initial.begin(), initial.end()) {}
    void Write(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    Bytes bytes;
};

class RtCreature : public Object {
public:
    using Object::Object;
    int hp = 10;
    std::string label;
    int GetLevel() const { return level_; }
    void SetLevel(int level) { level_ = level; }

private:
    int level_ = 1;
};

// The engine-object part is not the first base, so casting self must not be a plain reinterpretation.
class RtMixin {
public:
    virtual ~RtMixin() = default;
    int mixin = 5;
};

class RtHero : public RtMixin, public RtCreature {
public:
    using RtCreature::RtCreature;
    RtPoint position;
    RtMood mood = RtMood::Calm;
    Ref<RtCreature> target;
    // Being const is enough to make this member read-only in the registry; scores is an ordinary
    // member and needs the ReadOnly flag.
    const int serial = 7;
    std::vector<int> scores;
    std::shared_ptr<RtBuffer> buffer;

    // Each overload returns its own parameter list, so a test can see from the result which one
    // was chosen.
    std::string Pick(int) { return "int"; }
    std::string Pick(const std::string&) { return "string"; }
    std::string Pick(int, int) { return "int,int"; }
    std::string Pick(float) { return "float"; }

    void OnPacket(std::function<void(int, Bytes)> handler) { handler_ = std::move(handler); }
    void Deliver(int code, const Bytes& bytes) {
        if (handler_) handler_(code, bytes);
    }
    std::function<int(int)> MakeAdder(int n) const {
        // Captures n by value, so the returned function depends neither on this call nor on the
        // hero.
        return [n](int x) { return x + n; };
    }
    static int Twice(int v) { return 2 * v; }
    // StaticMembers overwrites this, and the new value lasts for the rest of the process, so no
    // other test should count on "onward".
    static inline std::string motto = "onward";

private:
    std::function<void(int, Bytes)> handler_;
};

class RtSidekick : public RtHero {};  // never registered
class RtUnregistered {};

// Fills the shared registry with the types above. A base must be registered before the type that
// names it, so RtTagB precedes RtTagged and RtCreature precedes RtHero.
void RegisterReflectTestTypes() {
    Registry& r = Registry::Instance();
    // BeginModule returns false for a name it has already seen. The early return makes a repeated
    // call harmless, where adding the same types again would throw.
    if (!r.BeginModule("tests.reflect")) return;
    r.Add<RtMood>("ReflectTest::RtMood", TypeKind::Enum)
        .ScriptPath("Host.ReflectTest.RtMood")
        .EnumValue("Calm", RtMood::Calm)
        .EnumValue("Angry", RtMood::Angry);
    r.Add<RtPoint>("ReflectTest::RtPoint", TypeKind::Struct)
        .ScriptPath("Host.ReflectTest.RtPoint")
        .Constructor<>()
        .Constructor<float, float>({"x", "y"})
        .Field("x", &RtPoint::x)
        .Field("y", &RtPoint::y)
        .Property("magnitude", &RtPoint::Length)
        .Method("Scale", &RtPoint::Scale, {"factor"});
    // Neither tag struct gets a script path, so the API listing falls back to the registered C++
    // name. RtTagA is left out on purpose of the chain: RtTagged declares only its second base.
    r.Add<RtTagB>("ReflectTest::RtTagB", TypeKind::Struct).Field("b", &RtTagB::b);
    r.Add<RtTagged>("ReflectTest::RtTagged", TypeKind::Struct).Base<RtTagB>().Field("c", &RtTagged::c);
    r.Add<RtBuffer>("ReflectTest::RtBuffer", TypeKind::HostClass)
        .ScriptPath("Host.ReflectTest.RtBuffer")
        .Constructor<>()
        .Constructor<const std::string&>({"initial"})
        .Field("bytes", &RtBuffer::bytes)
        .Method("Write", &RtBuffer::Write);
    // "level" has a getter and a setter and can be written; "objectName" has just a getter and is
    // therefore read-only.
    r.Add<RtCreature>("ReflectTest::RtCreature", TypeKind::Class)
        .ScriptPath("Host.ReflectTest.RtCreature")
        .Field("hp", &RtCreature::hp)
        .Field("label", &RtCreature::label)
        .Property("level", &RtCreature::GetLevel, &RtCreature::SetLevel)
        .Property("objectName", [](const RtCreature& c) { return c.name(); });
    // Each cast selects one Pick overload, since the bare name would be ambiguous. Registration
    // order matters to the tests: AllFields and the listing are expected to follow it. Heal shows
    // that a lambda taking the hero as its first parameter can serve as a method.
    r.Add<RtHero>("ReflectTest::RtHero", TypeKind::Class)
        .ScriptPath("Host.ReflectTest.RtHero")
        .Base<RtCreature>()
        .Field("position", &RtHero::position)
        .Field("mood", &RtHero::mood)
        .Field("target", &RtHero::target)
        .Field("serial", &RtHero::serial)
        .Field("scores", &RtHero::scores, ReadOnly)
        .Field("buffer", &RtHero::buffer)
        .Method("Pick", static_cast<std::string (RtHero::*)(int)>(&RtHero::Pick))
        .Method("Pick", static_cast<std::string (RtHero::*)(const std::string&)>(&RtHero::Pick))
        .Method("Pick", static_cast<std::string (RtHero::*)(int, int)>(&RtHero::Pick))
        .Method("Pick", static_cast<std::string (RtHero::*)(float)>(&RtHero::Pick))
        .Method("OnPacket", &RtHero::OnPacket, {"handler"})
        .Method("Deliver", &RtHero::Deliver, {"code", "bytes"})
        .Method("MakeAdder", &RtHero::MakeAdder)
        .Method("Heal", [](RtHero& h, int amount) { h.hp += amount; })
        .StaticMethod("Twice", &RtHero::Twice, {"value"})
        .StaticField("motto", &RtHero::motto)
        .StaticProperty("count", [] { return 3; });
}

class ReflectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterReflectTestTypes(); }

    // Finds a method by name on the type of self and lets MethodInfo choose the overload. Self
    // must hold an object of a registered class or a boxed value, because the type is used
    // straight away.
    static Value Call(const Value& self, const char* method, std::vector<Value> args = {}) {
        // An object reports its own runtime type, so a hero is looked up as RtHero; anything else
        // is taken as a boxed value.
        const TypeInfo* type = self.ObjectOrNull() ? self.ObjectOrNull()->GetTypeInfo() : self.BoxedType();
        const MethodInfo* m = type->FindMethod(method);
        if (!m) throw NotFoundError(method);
        return m->Call(self, args);
    }
    // Turns a thrown ReflectionError into its message so that tests can match parts of the text.
    // An exception of an unrelated type passes through and fails the test.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ReflectionError& e) {
            return e.what();
        }
        // Matches none of the expected texts, so a call that wrongly succeeds shows up as a failed
        // comparison.
        return "(no error)";
    }
};

TEST_F(ReflectTest, FieldsAndPropertiesResolveThroughTheBaseChain) {
    auto hero = std::make_unique<RtHero>("hero");
    // The Value refers to the hero without owning it; the unique_ptr keeps ownership and must
    // outlive the uses below.
    const Value self(hero.get());
    const TypeInfo& type = TypeOf<RtHero>();
    EXPECT_EQ(hero->GetTypeInfo(), &type);
    EXPECT_TRUE(type.IsA(TypeOf<RtCreature>()));
    EXPECT_FALSE(TypeOf<RtCreature>().IsA(type));

    // "hp" is registered on RtCreature but found through RtHero. RtMixin comes first in the hero,
    // so the write reaches hp only if self is cast properly to the creature part.
    type.FindField("hp")->Set(self, Value(42));
    EXPECT_EQ(hero->hp, 42);
    type.FindProperty("level")->Set(self, Value(9));
    EXPECT_EQ(hero->GetLevel(), 9);
    EXPECT_EQ(type.FindProperty("level")->Get(self).AsInt(), 9);
    EXPECT_EQ(type.FindProperty("objectName")->Get(self).AsString(), "hero");
    Call(self, "Heal", {Value(3)});
    EXPECT_EQ(hero->hp, 45);
    EXPECT_EQ(type.FindField("nothing"), nullptr);

    // A boxed struct whose registered base sits at a non-zero offset.
    const Value tagged = Value::Box(RtTagged{});
    const TypeInfo& taggedType = TypeOf<RtTagged>();
    // The Value is const, yet the write goes through: const covers the handle, not the boxed
    // contents.
    taggedType.FindField("b")->Set(tagged, Value(9));
    EXPECT_EQ(tagged.Unbox<RtTagged>()->b, 9);
    // Unboxing as the registered base yields a pointer into the same box, shifted to the RtTagB
    // part. An unrelated type yields null.
    EXPECT_EQ(tagged.Unbox<RtTagB>(), static_cast<RtTagB*>(tagged.Unbox<RtTagged>()));
    EXPECT_EQ(taggedType.FindField("b")->Get(tagged).AsInt(), 9);
    EXPECT_EQ(tagged.Unbox<RtPoint>(), nullptr);

    // Calling with a self of the wrong type.
    auto creature = std::make_unique<RtCreature>("c");
    EXPECT_THAT(ErrorOf([&] { Call(Value(hero.get()), "Pick", {}); }), HasSubstr("no overload"));
    // Goes to the hero's MethodInfo directly, because the Call helper would look up Heal on
    // RtCreature and not find it, and the check of self would never run.
    EXPECT_THAT(ErrorOf([&] { type.FindMethod("Heal")->Call(Value(creature.get()), std::vector<Value>{Value(1)}); }),
                HasSubstr("self: expected Host.ReflectTest.RtHero, got Host.ReflectTest.RtCreature"));
}

// Copies a hero purely through reflection, as a generic cloner would. Only fields take part, so
// the level property is not carried over.
TEST_F(ReflectTest, ClonerCopiesEveryWritableFieldBaseFirst) {
    auto target = std::make_unique<RtCreature>("t");
    auto a = std::make_unique<RtHero>("a");
    auto b = std::make_unique<RtHero>("b");
    a->hp = 77;
    a->label = "leader";
    a->position = {1, 2};
    a->mood = RtMood::Angry;
    a->target = target.get();
    a->buffer = std::make_shared<RtBuffer>("xy");

    std::vector<std::string> names;
    for (const FieldInfo* f : TypeOf<RtHero>().AllFields()) {
        names.push_back(f->name);
        // Without this test the loop would throw at "serial" and again at "scores", the two
        // read-only fields.
        if (!f->readOnly) f->Set(Value(b.get()), f->Get(Value(a.get())));
    }
    // Base fields come first, then the hero's own, each group in registration order. Read-only
    // fields are listed too.
    EXPECT_THAT(names, ::testing::ElementsAre("hp", "label", "position", "mood", "target", "serial", "scores", "buffer"));
    EXPECT_EQ(b->hp, 77);
    EXPECT_EQ(b->label, "leader");
    EXPECT_EQ(b->position.y, 2);
    EXPECT_EQ(b->mood, RtMood::Angry);
    // Both heroes now refer to the same creature; the reference is copied, not what it points to.
    EXPECT_EQ(b->target.Get(), target.get());
    EXPECT_EQ(b->buffer, a->buffer);  // host objects are shared, not copied
}

TEST_F(ReflectTest, ReadOnlyMembersRefuseWrites) {
    auto hero = std::make_unique<RtHero>();
    const Value self(hero.get());
    const TypeInfo& type = TypeOf<RtHero>();
    for (const char* name : {"serial", "scores"}) {
        const FieldInfo* f = type.FindField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(f->readOnly) << name;
        // Writes back the value just read, so its kind is right and the refusal can only come from
        // the field being read-only.
        EXPECT_THAT(ErrorOf([&] { f->Set(self, f->Get(self)); }), HasSubstr("read-only")) << name;
    }
    EXPECT_EQ(type.FindField("serial")->Get(self).AsInt(), 7);
    EXPECT_TRUE(type.FindProperty("objectName")->readOnly);
    // The string has a kind the name could accept, so the missing setter is what makes this throw.
    EXPECT_THROW(type.FindProperty("objectName")->Set(self, Value("x")), ReflectionError);
    // A value of the wrong kind names the member and both kinds.
    EXPECT_THAT(ErrorOf([&] { type.FindField("hp")->Set(self, Value("many")); }),
                HasSubstr("cannot set hp of Host.ReflectTest.RtCreature: expected int, got string"));
}

TEST_F(ReflectTest, OverloadResolutionByArityAndKinds) {
    auto hero = std::make_unique<RtHero>();
    const Value self(hero.get());
    struct Case {
        std::vector<Value> args;
        const char* chosen;  // null: no overload fits
    };
    // Exact kinds beat conversions: 2.0 could become an int, but the float overload fits it
    // better. With two arguments only the int pair is left, so 2.0 converts while 2.5 fits
    // nothing. A bool does not count as a number.
    const std::vector<Case> cases = {
        {{Value(1)}, "int"},
        {{Value(1.5)}, "float"},
        {{Value(2.0)}, "float"},                                  // a Float is a float before it is an int
        {{Value(std::int64_t{1} << 40)}, "float"},                // too large for int: only float takes it
        {{Value("a")}, "string"},
        {{Value(1), Value(2)}, "int,int"},
        {{Value(1), Value(2.0)}, "int,int"},                      // integral Float converts
        {{Value(1), Value(2.5)}, nullptr},
        {{}, nullptr},
        {{Value(true)}, nullptr},
        {{Value(1), Value(2), Value(3)}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "no match");
        if (c.chosen) {
            EXPECT_EQ(Call(self, "Pick", c.args).AsString(), c.chosen);
        } else {
            // When nothing fits, the message names the method and lists each candidate signature,
            // so the caller can see what was available.
            const std::string error = ErrorOf([&] { Call(self, "Pick", c.args); });
            EXPECT_THAT(error, HasSubstr("no overload of Host.ReflectTest.RtHero.Pick"));
            for (const char* candidate : {"Pick(int) -> string", "Pick(string) -> string", "Pick(int, int) -> string",
                                          "Pick(float) -> string"})
                EXPECT_THAT(error, HasSubstr(candidate));
        }
    }
    // A single overload reports the argument that did not convert.
    EXPECT_THAT(ErrorOf([&] { Call(self, "OnPacket", {Value(5)}); }),
                HasSubstr("OnPacket(function(int, bytes) handler) -> void: argument 1 (handler): expected "
                          "function(int, bytes), got int"));
}

TEST_F(ReflectTest, ConversionsCheckRangesAndKinds) {
    // 127 is the largest int8, so 128 must be refused and not wrapped round to -128.
    EXPECT_EQ(ValueTraits<std::int8_t>::From(Value(127)), 127);
    EXPECT_THAT(ErrorOf([] { ValueTraits<std::int8_t>::From(Value(128)); }), HasSubstr("out of range: 128 for int8"));
    EXPECT_THROW(ValueTraits<std::uint8_t>::From(Value(-1)), ReflectionError);
    // Match judges a value without throwing. 70000 is above the uint16 limit of 65535, so it
    // scores None, and overload resolution can pass over it.
    EXPECT_EQ(ValueTraits<std::uint16_t>::Match(Value(70000)), MatchScore::None);
    // 2^63 does not fit the signed 64-bit Int, but a double holds it exactly, so it can reach a
    // uint64 as a Float.
    EXPECT_EQ(ValueTraits<std::uint64_t>::From(Value(9223372036854775808.0)), 9223372036854775808ull);
    EXPECT_THROW(Value(std::uint64_t{1} << 63), ReflectionError);  // beyond the Int range

    // Floats convert to integers only when integral.
    EXPECT_EQ(ValueTraits<int>::From(Value(3.0)), 3);
    // An integral Float is only a Convert match, which is why Pick(float) wins over Pick(int) for
    // 2.0.
    EXPECT_EQ(ValueTraits<int>::Match(Value(3.0)), MatchScore::Convert);
    EXPECT_THAT(ErrorOf([] { ValueTraits<int>::From(Value(3.5)); }), HasSubstr("got float 3.5 (not an integral value)"));
    EXPECT_EQ(ValueTraits<int>::Match(Value(3.5)), MatchScore::None);
    EXPECT_EQ(ValueTraits<float>::From(Value(2)), 2.0f);

    // Nil is null, an empty optional, an empty function.
    EXPECT_EQ(ValueTraits<RtHero*>::From(Value()), nullptr);
    EXPECT_EQ(ValueTraits<std::optional<int>>::From(Value(nullptr)), std::nullopt);
    EXPECT_EQ(ValueTraits<std::optional<int>>::From(Value(4)), 4);
    EXPECT_TRUE(ValueTraits<std::optional<int>>::To(std::nullopt).IsNil());
    // An empty std::function tests as false, so callers can check it before calling.
    EXPECT_FALSE(ValueTraits<std::function<void()>>::From(Value()));
    EXPECT_EQ(ValueTraits<std::shared_ptr<RtBuffer>>::From(Value()), nullptr);

    // Bytes cross as strings, zero bytes included.
    const Bytes bytes = {0, 255, 10};
    const Value asString = ValueTraits<Bytes>::To(bytes);
    ASSERT_EQ(asString.kind(), ValueKind::String);
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once.
    EXPECT_EQ(asString.AsString(), std::string("\0\xff\n", 3));
    EXPECT_EQ(ValueTraits<Bytes>::From(asString), bytes);
    // A span owns no bytes, so asString stays in scope while the view is read.
    const auto view = ValueTraits<std::span<const std::uint8_t>>::From(asString);
    EXPECT_EQ(Bytes(view.begin(), view.end()), bytes);

    // Enums cross as Int.
    EXPECT_EQ(ValueTraits<RtMood>::To(RtMood::Angry).AsInt(), 2);
    EXPECT_EQ(ValueTraits<RtMood>::From(Value(2)), RtMood::Angry);
    // 300 does not fit the enum's one-byte underlying type.
    EXPECT_THROW(ValueTraits<RtMood>::From(Value(300)), ReflectionError);

    // Lists convert element by element.
    const Value list = ValueTraits<std::vector<int>>::To({1, 2, 3});
    EXPECT_EQ(ValueTraits<std::vector<int>>::From(list), (std::vector<int>{1, 2, 3}));
    // Match looks at the elements, not just at the list: ints do not fit a list of strings. From
    // reports the first bad element, counting from 1.
    EXPECT_EQ(ValueTraits<std::vector<std::string>>::Match(list), MatchScore::None);
    EXPECT_THAT(ErrorOf([&] { ValueTraits<std::vector<std::string>>::From(list); }),
                HasSubstr("element 1: expected string, got int"));

    // Wrong kinds name the expected and the actual type.
    auto creature = std::make_unique<RtCreature>();
    // Pairs a conversion that must fail with the text its error must contain. The lambda for
    // RtHero* captures the creature, whose real type is the base class, so reading it as a hero is
    // refused.
    const std::vector<std::pair<std::function<void()>, std::string>> mismatches = {
        {[] { ValueTraits<int>::From(Value("x")); }, "expected int, got string"},
        {[] { ValueTraits<std::string>::From(Value(1)); }, "expected string, got int"},
        {[] { ValueTraits<bool>::From(Value(1)); }, "expected bool, got int"},
        {[] { ValueTraits<RtPoint>::From(Value(1.5)); }, "expected Host.ReflectTest.RtPoint, got float"},
        {[&] { ValueTraits<RtHero*>::From(Value(creature.get())); },
         "expected Host.ReflectTest.RtHero, got Host.ReflectTest.RtCreature"},
        {[] { ValueTraits<std::shared_ptr<RtBuffer>>::From(Value::Box(RtPoint{})); },
         "expected Host.ReflectTest.RtBuffer, got Host.ReflectTest.RtPoint"},
    };
    for (const auto& [convert, message] : mismatches) EXPECT_THAT(ErrorOf(convert), HasSubstr(message));

    // Declared types print as listings show them.
    EXPECT_EQ(ValueTraits<std::vector<int>>::Desc().ToString(), "list<int>");
    // An optional adds a question mark to the inner type, a function leaves out a void result, and
    // a Ref prints as the type it points to.
    EXPECT_EQ(ValueTraits<std::optional<std::uint16_t>>::Desc().ToString(), "uint16?");
    EXPECT_EQ((ValueTraits<std::function<void(int, Bytes)>>::Desc().ToString()), "function(int, bytes)");
    EXPECT_EQ((ValueTraits<std::function<bool(int)>>::Desc().ToString()), "function(int) -> bool");
    EXPECT_EQ(ValueTraits<Ref<RtHero>>::Desc().ToString(), "Host.ReflectTest.RtHero");
    EXPECT_EQ(ValueTraits<RtMood>::Desc(), ValueTraits<RtMood>::Desc());
    // Both are integer types, yet their declared types must stay distinct.
    EXPECT_FALSE(ValueTraits<int>::Desc() == ValueTraits<std::int64_t>::Desc());
}

TEST_F(ReflectTest, FunctionsCrossBothWays) {
    auto hero = std::make_unique<RtHero>();
    const Value self(hero.get());

    // A script-side function handed to a method taking std::function<void(int, bytes)>.
    std::vector<Value> received;
    // The arguments are copied out because the span is only a view of storage that belongs to the
    // caller.
    const Value handler = Value::Function([&](std::span<const Value> args) {
        received.assign(args.begin(), args.end());
        return Value();
    });
    Call(self, "OnPacket", {handler});
    // The string becomes Bytes for Deliver, passes through the stored handler and comes back as a
    // string. The zero byte in the middle shows that nothing is cut short on the way.
    Call(self, "Deliver", {Value(7), Value(std::string("\x01\x00\x02", 3))});
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].AsInt(), 7);
    EXPECT_EQ(received[1].AsString(), std::string("\x01\x00\x02", 3));

    // A std::function result, called as a Value.
    const Value adder = Call(self, "MakeAdder", {Value(5)});
    ASSERT_EQ(adder.kind(), ValueKind::Function);
    EXPECT_EQ(adder.Call(10).AsInt(), 15);
    // An integral Float converts for the int parameter just as in a direct method call, so 10.0
    // gives 15 again.
    EXPECT_EQ(adder.Call(10.0).AsInt(), 15);
    EXPECT_THROW(adder.Call("ten"), ReflectionError);

    // A Value function converted to a typed std::function converts its result.
    const auto typed = ValueTraits<std::function<int(int)>>::From(adder);
    // The adder still holds 5, so 1 gives 6, now through a typed std::function wrapped round a
    // Value function.
    EXPECT_EQ(typed(1), 6);
    // Making the wrapper succeeds, because the result can be checked only once the function is
    // called; the error appears at wrong(1).
    const auto wrong = ValueTraits<std::function<int(int)>>::From(
        Value::Function([](std::span<const Value>) { return Value("not a number"); }));
    EXPECT_THAT(ErrorOf([&] { wrong(1); }), HasSubstr("callback result: expected int, got string"));
}

TEST_F(ReflectTest, BoxedValuesAreCopiesAndHostClassesAreShared) {
    auto hero = std::make_unique<RtHero>();
    hero->position = {3, 4};
    const Value self(hero.get());
    const FieldInfo* position = TypeOf<RtHero>().FindField("position");

    Value copy = position->Get(self);
    // The write lands in the box that Get returned, so the hero keeps 3 until the copy is stored
    // back with Set.
    TypeOf<RtPoint>().FindField("x")->Set(copy, Value(9));
    EXPECT_EQ(hero->position.x, 3);  // the object's struct is untouched
    // Reads a fresh copy of the untouched position: the root of 9 + 16 is 5.
    EXPECT_EQ(TypeOf<RtPoint>().FindProperty("magnitude")->Get(position->Get(self)).AsFloat(), 5.0);
    // Scale works on the box itself: x was set to 9 above, and twice that is 18.
    Call(copy, "Scale", {Value(2)});
    EXPECT_EQ(copy.Unbox<RtPoint>()->x, 18);
    position->Set(self, copy);
    EXPECT_EQ(hero->position.x, 18);

    // Two arguments select the (x, y) constructor, giving a length of 10 for 6 and 8; the empty
    // list below selects the default one.
    const Value made = TypeOf<RtPoint>().Construct(std::vector<Value>{Value(6), Value(8)});
    EXPECT_EQ(TypeOf<RtPoint>().FindProperty("magnitude")->Get(made).AsFloat(), 10.0);
    EXPECT_EQ(TypeOf<RtPoint>().Construct({}).Unbox<RtPoint>()->x, 0);

    // A host class is shared, not copied: Write changes the one buffer, and after Set the hero's
    // shared_ptr points to that same object.
    const Value buffer = TypeOf<RtBuffer>().Construct(std::vector<Value>{Value("ab")});
    Call(buffer, "Write", {Value("cd")});
    EXPECT_EQ(TypeOf<RtBuffer>().FindField("bytes")->Get(buffer).AsString(), "abcd");
    TypeOf<RtHero>().FindField("buffer")->Set(self, buffer);
    EXPECT_EQ(hero->buffer.get(), buffer.Unbox<RtBuffer>());
}

TEST_F(ReflectTest, ObjectValuesReadNilOnceFreed) {
    auto hero = std::make_unique<RtHero>();
    auto creature = std::make_unique<RtCreature>("prey");
    const Value self(hero.get());
    const FieldInfo* target = TypeOf<RtHero>().FindField("target");

    // Holds the creature without keeping it alive, so its lifetime stays with the unique_ptr.
    const Value held(creature.get());
    target->Set(self, held);
    EXPECT_EQ(hero->target.Get(), creature.get());
    EXPECT_EQ(target->Get(self).AsObject(), creature.get());
    EXPECT_EQ(held.kind(), ValueKind::Object);

    // Freeing the creature must clear both routes to it, the Value made earlier and the hero's
    // Ref, though neither is touched again. Each then reads as Nil or null instead of a dangling
    // pointer.
    creature.reset();
    EXPECT_TRUE(held.IsNil());
    EXPECT_TRUE(target->Get(self).IsNil());
    EXPECT_EQ(ValueTraits<RtCreature*>::From(held), nullptr);
    EXPECT_TRUE(ValueTraits<Ref<RtCreature>>::To(hero->target).IsNil());

    // An unregistered subclass has no type of its own; its nearest registered ancestor stands in.
    RtSidekick sidekick;
    // The lookup is for the exact class, so it gives null here and callers that need a usable type
    // must ask NearestType.
    EXPECT_EQ(sidekick.GetTypeInfo(), nullptr);
    EXPECT_EQ(NearestType(sidekick), &TypeOf<RtHero>());
}

TEST_F(ReflectTest, StaticMembers) {
    const TypeInfo& type = TypeOf<RtHero>();
    // A static method has no object, so an empty Value is passed as self.
    EXPECT_EQ(type.FindStaticMethod("Twice")->Call(Value(), std::vector<Value>{Value(21)}).AsInt(), 42);
    type.FindStaticField("motto")->Set(Value("forward"));
    EXPECT_EQ(RtHero::motto, "forward");
    EXPECT_EQ(type.FindStaticField("motto")->Get().AsString(), "forward");
    EXPECT_EQ(type.FindStaticProperty("count")->Get().AsInt(), 3);
    // "count" was registered with a getter only, so writing to it throws.
    EXPECT_THROW(type.FindStaticProperty("count")->Set(Value(4)), ReflectionError);
    const TypeInfo& mood = TypeOf<RtMood>();
    ASSERT_EQ(mood.EnumValues().size(), 2u);
    EXPECT_EQ(mood.FindEnumValue("Angry")->value, 2);
}

TEST_F(ReflectTest, DumpApiListsMembersWithSignatures) {
    const std::string api = DumpApi(Registry::Instance());
    // Entries that span several lines also fix the order of neighbouring lines. The closing line
    // breaks matter too: they make "level: int" fail if a read-only mark followed it.
    for (const char* line : {
             "class Host.ReflectTest.RtHero : Host.ReflectTest.RtCreature\n",
             "  field position: Host.ReflectTest.RtPoint\n",
             "  field serial: int (read-only)\n",
             "  field target: Host.ReflectTest.RtCreature\n",
             "  field scores: list<int> (read-only)\n",
             "  method Pick(int) -> string\n  method Pick(string) -> string\n",
             "  method OnPacket(function(int, bytes) handler) -> void\n",
             "  method MakeAdder(int) -> function(int) -> int\n",
             "  static method Twice(int value) -> int\n",
             "  static field motto: string\n",
             "  static property count: int (read-only)\n",
             "struct Host.ReflectTest.RtPoint\n  constructor ()\n  constructor (float x, float y)\n",
             "  property magnitude: float (read-only)\n",
             "  property level: int\n",
             "enum Host.ReflectTest.RtMood\n  value Calm = 0\n  value Angry = 2\n",
             "hostclass Host.ReflectTest.RtBuffer\n",
             "struct ReflectTest::RtTagged : ReflectTest::RtTagB\n",
         })
        EXPECT_THAT(api, HasSubstr(line));
    // The listing must come out the same each time, so that two dumps can be compared.
    EXPECT_EQ(api, DumpApi(Registry::Instance()));
    // Sorted by script path.
    EXPECT_LT(api.find("Host.ReflectTest.RtBuffer\n"), api.find("Host.ReflectTest.RtHero "));
}

TEST_F(ReflectTest, RegistrationErrors) {
    // A C++ type can be registered once, whatever name is used; the error gives the name it
    // already has.
    EXPECT_THAT(ErrorOf([] { Registry::Instance().Add<RtPoint>("ReflectTest::RtPoint2", TypeKind::Struct); }),
                HasSubstr("type already registered: ReflectTest::RtPoint"));
    // The refused attempt must leave nothing behind under the new name.
    EXPECT_TRUE(Registry::Instance().FindByName("ReflectTest::RtPoint2") == nullptr);
    EXPECT_EQ(Registry::Instance().FindByScriptPath("Host.ReflectTest.RtHero"), &TypeOf<RtHero>());
    EXPECT_FALSE(Registry::Instance().BeginModule("tests.reflect"));

    // Written out with try and catch because two parts of the message are checked as well as the
    // exception type.
    try {
        TypeOf<RtUnregistered>();
        ADD_FAILURE() << "no error";
    } catch (const NotFoundError& e) {
        EXPECT_THAT(e.what(), HasSubstr("type not registered:"));
        EXPECT_THAT(e.what(), HasSubstr("RtUnregistered"));
    }

    // A separate registry keeps these deliberate failures out of the shared one that the other
    // tests read.
    Registry local;
    local.Add<RtTagA>("A", TypeKind::Struct).ScriptPath("Host.A");
    EXPECT_THROW(local.Add<RtTagB>("A", TypeKind::Struct), ReflectionError);  // name taken
    // Script paths must be unique just like names, and "Host.A" already belongs to RtTagA.
    EXPECT_THROW(local.Add<RtTagB>("B", TypeKind::Struct).ScriptPath("Host.A"), ReflectionError);
    EXPECT_THROW(local.Add<RtTagged>("T", TypeKind::Struct).Base<RtTagB>().Base<RtTagB>(), ReflectionError);
    // The kind must agree with the class: RtBuffer does not derive from Object, so Class is
    // refused, and RtCreature does, so Struct is refused below.
    EXPECT_THROW(local.Add<RtBuffer>("Buf", TypeKind::Class), ArgumentError);
    EXPECT_THROW(local.Add<RtCreature>("C", TypeKind::Struct), ArgumentError);
    // RtCreature is registered in the shared registry but was refused by this one just above, so
    // it cannot be found as a base here.
    EXPECT_THROW(local.Add<RtHero>("H", TypeKind::Class).Base<RtCreature>(), NotFoundError);
    // The second field points to another member, but the name "x" is already taken within the
    // type.
    EXPECT_THROW(local.Add<RtPoint>("P", TypeKind::Struct).Field("x", &RtPoint::x).Field("x", &RtPoint::y),
                 ReflectionError);
    // The two values differ, so it is the repeated name that is refused.
    EXPECT_THROW(local.Add<RtMood>("M", TypeKind::Enum).EnumValue("Calm", RtMood::Calm).EnumValue("Calm", RtMood::Angry),
                 ReflectionError);
    // The function has one parameter but two names are given; the counts must agree.
    EXPECT_THROW(local.Add<RtMixin>("Mix", TypeKind::Static).StaticMethod("F", [](int) {}, {"a", "b"}), ArgumentError);
}

}  // namespace
