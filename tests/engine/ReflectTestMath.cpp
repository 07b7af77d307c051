// The math value types as scripts reach them through the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/Value.h"

namespace {

using namespace Engine;

// Drives the math value types purely through registry lookups by script path, the way a script
// would, with arguments and results travelling as boxed Value objects. The types are registered
// once for the suite. Each test then finds a TypeInfo, constructs values or calls methods on it,
// and checks the outcome by unboxing to the C++ type or by reading single members as numbers. The
// last test also checks lines of the API dump.
class ReflectMathTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMathTypes(Registry::Instance()); }

    // An unknown path throws with the path in hand, so a missing registration fails the test
    // instead of dereferencing null.
    static const TypeInfo& Type(const char* path) {
        const TypeInfo* type = Registry::Instance().FindByScriptPath(path);
        if (!type) throw NotFoundError(path);
        return *type;
    }
    static Value Make(const char* path, std::vector<Value> args) { return Type(path).Construct(args); }
    // A static call has no receiver, so an empty Value stands in its place; method must name a
    // registered static.
    static Value Static(const char* path, const char* method, std::vector<Value> args) {
        return Type(path).FindStaticMethod(method)->Call(Value(), args);
    }
    // Tries fields first and then properties, so callers need not know which kind a member is. The
    // member must be one of the two and hold a number.
    static double Get(const Value& v, const char* member) {
        const TypeInfo& type = *v.BoxedType();
        if (const FieldInfo* f = type.FindField(member)) return f->Get(v).AsFloat();
        return type.FindProperty(member)->Get(v).AsFloat();
    }
};

TEST_F(ReflectMathTest, VectorsConstructComputeAndCombine) {
    RegisterMathTypes(Registry::Instance());  // idempotent
    const Value a = Make("Host.Engine.Vector3", {Value(1), Value(2), Value(2)});
    EXPECT_EQ(Get(a, "z"), 2.0);
    // sqrt(1 + 4 + 4) = 3.
    EXPECT_DOUBLE_EQ(Get(a, "magnitude"), 3.0);
    EXPECT_EQ(Make("Host.Engine.Vector3", {Value(1), Value(2)}).Unbox<Vector3>()->z, 0.0f);

    const Value zero = Type("Host.Engine.Vector3").FindStaticField("zero")->Get();
    EXPECT_DOUBLE_EQ(Static("Host.Engine.Vector3", "Distance", {a, zero}).AsFloat(), 3.0);
    EXPECT_TRUE(Type("Host.Engine.Vector3").FindStaticField("zero")->readOnly);

    const Value half = Static("Host.Engine.Vector3", "Lerp", {zero, a, Value(0.5)});
    EXPECT_EQ(*half.Unbox<Vector3>(), Vector3(0.5f, 1, 1));
    // Operators by operand kinds: vector * number and number * vector.
    EXPECT_EQ(*Static("Host.Engine.Vector3", "__mul", {a, Value(2)}).Unbox<Vector3>(), Vector3(2, 4, 4));
    EXPECT_EQ(*Static("Host.Engine.Vector3", "__mul", {Value(2), a}).Unbox<Vector3>(), Vector3(2, 4, 4));
    EXPECT_TRUE(Static("Host.Engine.Vector3", "__eq", {a, a}).AsBool());
    // No overload adds a number to a vector, so the operand kinds match nothing and the call
    // throws.
    EXPECT_THROW(Static("Host.Engine.Vector3", "__add", {a, Value(1)}), ReflectionError);

    // Instance methods mutate the boxed copy only.
    const Value v2 = Make("Host.Engine.Vector2", {Value(3), Value(4)});
    // The length is 5, so x becomes 3 / 5 = 0.6. The change shows through the const v2 because the
    // call writes into its box.
    Type("Host.Engine.Vector2").FindMethod("Normalize")->Call(v2, {});
    EXPECT_NEAR(Get(v2, "x"), 0.6, 1e-6);
}

TEST_F(ReflectMathTest, RotationsColoursAndRects) {
    const Value q = Static("Host.Engine.Quaternion", "Euler", {Value(0), Value(90), Value(0)});
    EXPECT_NEAR(Get(Type("Host.Engine.Quaternion").FindProperty("eulerAngles")->Get(q), "y"), 90.0, 1e-3);
    const Value forward = Type("Host.Engine.Vector3").FindStaticField("forward")->Get();
    const Value turned = Static("Host.Engine.Quaternion", "__mul", {q, forward});
    EXPECT_EQ(*turned.Unbox<Vector3>(), Vector3::right);
    const Value zero = Type("Host.Engine.Vector3").FindStaticField("zero")->Get();
    // This picks the overload that takes one vector of angles; zero angles give the identity
    // rotation, whose w is 1.
    EXPECT_EQ(Static("Host.Engine.Quaternion", "Euler", {zero}).Unbox<Quaternion>()->w, 1.0f);

    const Value c = Make("Host.Engine.Color", {Value(1), Value(0.5), Value(0)});
    // Three arguments leave alpha at its default of 1.
    EXPECT_EQ(Get(c, "a"), 1.0);
    EXPECT_EQ(Get(c, "g"), 0.5);

    const Value rect = Make("Host.Engine.Rect", {Value(1), Value(2), Value(10), Value(20)});
    EXPECT_EQ(Get(rect, "xMax"), 11.0);
    // Moving xMax keeps the left edge at 1, so the width becomes 5 - 1 = 4.
    Type("Host.Engine.Rect").FindProperty("xMax")->Set(rect, Value(5));
    EXPECT_EQ(rect.Unbox<Rect>()->width, 4.0f);
    const Value inside = Make("Host.Engine.Vector2", {Value(2), Value(3)});
    EXPECT_TRUE(Type("Host.Engine.Rect").FindMethod("Contains")->Call(rect, std::vector<Value>{inside}).AsBool());

    const std::string api = DumpApi(Registry::Instance());
    // Indentation and line end are part of the match, so a change to the dump's layout fails here
    // too.
    EXPECT_THAT(api, ::testing::HasSubstr("  static method Euler(float x, float y, float z) -> Host.Engine.Quaternion\n"));
    EXPECT_THAT(api, ::testing::HasSubstr("  property magnitude: float (read-only)\n"));
}

}  // namespace
