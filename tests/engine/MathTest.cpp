// Value math: the engine's rotation conventions (left-handed, Y up, Euler Z-X-Y),
// matrices, rectangles, colours and the scalar helpers scripts lean on.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Ray2D.h"
#include "engine/math/Rect.h"
#include "engine/math/RectOffset.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "MathPrinters.h"

namespace {

using Engine::Color;
using Engine::Color32;
using Engine::Mathf;
using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

// ---- Comparison helpers --------------------------------------------------------------

bool Near(float a, float b, float tolerance) { return Mathf::Approximately(a, b) || std::fabs(a - b) <= tolerance; }

::testing::AssertionResult VecNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    // Each component is compared by itself, so the tolerance bounds the error per axis, not the
    // distance between the two points.
    if (Near(actual.x, expected.x, tolerance) && Near(actual.y, expected.y, tolerance) &&
        Near(actual.z, expected.z, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    // The actual components are streamed raw because ToString keeps two decimals, which would hide
    // a miss of 0.001.
    return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") expected " << expected.ToString();
}

/// Same rotation: q and -q count as equal.
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected, float degrees = 0.01f)
{
    // The angle of the difference rotation, from its vector part (accurate for small angles,
    // unlike acos of the dot product).
    const Quaternion d = Quaternion::Inverse(expected.normalized()) * actual.normalized();
    // For a unit quaternion the vector part has length sin(angle / 2). The squares are summed in
    // double so that tiny components are not lost.
    const double sinHalf = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    // Taking |w| folds q and -q together, so the result lies between 0 and 180 degrees. A quarter
    // turn has sinHalf = |w| = 0.7071, atan2 gives 45 degrees, and doubling gives 90.
    const double angle = 2.0 * std::atan2(sinHalf, std::fabs(double(d.w))) * Mathf::Rad2Deg;
    // A NaN angle fails this comparison, so a broken quaternion ends up in the failure branch.
    if (angle <= degrees) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees: got " << actual.ToString()
                                         << " expected " << expected.ToString();
}

::testing::AssertionResult MatrixNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-4f)
{
    // The flat index is column-major: element i is row i % 4, column i / 4. A reported element 6
    // is therefore row 2, column 1.
    for (int i = 0; i < 16; ++i) {
        // The first differing element ends the comparison, and both matrices are printed whole so
        // that the rest can be compared by eye.
        if (!Near(actual[i], expected[i], tolerance)) {
            return ::testing::AssertionFailure() << "element " << i << " differs:\n"
                                                 << actual.ToString() << "expected\n"
                                                 << expected.ToString();
        }
    }
    return ::testing::AssertionSuccess();
}

/// Angles equal modulo 360.
bool SameAngle(float a, float b, float tolerance = 1e-3f) { return std::fabs(Mathf::DeltaAngle(a, b)) <= tolerance; }

// ---- Mathf ---------------------------------------------------------------------------

TEST(MathfTest, WrappingAndAngleHelpers)
{
    struct Case {
        const char* what;
        float actual;
        float expected;
    };
    // Some rows worked out: Repeat(-7, 3) adds 3 three times to reach 2. PingPong(3, 2) is one
    // past the turn at 2, so it is back at 1. LerpAngle(350, 10, 0.5) moves half of the 20 degree
    // difference and gives 360, not 0, so the result is not wrapped. MoveTowardsAngle likewise
    // gives 365 for a partial step, but the target 20 itself once the step covers the remaining
    // 30. SmoothStep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    const Case cases[] = {
        {"Repeat inside", Mathf::Repeat(2.5f, 3.0f), 2.5f},
        {"Repeat at length wraps to 0", Mathf::Repeat(3.0f, 3.0f), 0.0f},
        {"Repeat negative", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat far negative", Mathf::Repeat(-7.0f, 3.0f), 2.0f},
        {"PingPong rising", Mathf::PingPong(0.5f, 2.0f), 0.5f},
        {"PingPong at turn", Mathf::PingPong(2.0f, 2.0f), 2.0f},
        {"PingPong falling", Mathf::PingPong(3.0f, 2.0f), 1.0f},
        {"PingPong back at 0", Mathf::PingPong(4.0f, 2.0f), 0.0f},
        {"PingPong negative", Mathf::PingPong(-0.5f, 2.0f), 0.5f},
        {"DeltaAngle across 0", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
        {"DeltaAngle backwards across 0", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle exactly 180", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
        {"DeltaAngle 181 goes the other way", Mathf::DeltaAngle(0.0f, 181.0f), -179.0f},
        {"DeltaAngle multiple turns", Mathf::DeltaAngle(720.0f, -30.0f), -30.0f},
        {"LerpAngle short way across 0", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
        {"LerpAngle clamps t", Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f},
        {"LerpAngle short way backwards", Mathf::LerpAngle(10.0f, 350.0f, 0.25f), 5.0f},
        {"MoveTowards partial", Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards does not overshoot", Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {"MoveTowards downwards", Mathf::MoveTowards(10.0f, 0.0f, 4.0f), 6.0f},
        {"MoveTowards negative delta moves away", Mathf::MoveTowards(5.0f, 10.0f, -1.0f), 4.0f},
        {"MoveTowards already there", Mathf::MoveTowards(2.0f, 2.0f, 0.0f), 2.0f},
        {"MoveTowardsAngle across 0", Mathf::MoveTowardsAngle(350.0f, 20.0f, 15.0f), 365.0f},
        {"MoveTowardsAngle reaches", Mathf::MoveTowardsAngle(350.0f, 20.0f, 45.0f), 20.0f},
        {"InverseLerp inside", Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
        {"InverseLerp clamps", Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f},
        {"InverseLerp reversed range", Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f},
        {"InverseLerp empty range", Mathf::InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
        {"Lerp clamps", Mathf::Lerp(1.0f, 3.0f, -1.0f), 1.0f},
        {"LerpUnclamped extrapolates", Mathf::LerpUnclamped(1.0f, 3.0f, 2.0f), 5.0f},
        {"SmoothStep middle", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        {"SmoothStep eases in", Mathf::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f},
        {"Sign of zero", Mathf::Sign(0.0f), 1.0f},
        {"Round half to even down", Mathf::Round(2.5f), 2.0f},
        {"Round half to even up", Mathf::Round(3.5f), 4.0f},
        {"Round negative half", Mathf::Round(-2.5f), -2.0f},
        {"Round negative", Mathf::Round(-2.6f), -3.0f},
        {"Min of list", Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f},
        {"Max of empty list", Mathf::Max(std::initializer_list<float>{}), 0.0f},
    };
    for (const Case& c : cases) {
        // The calls already ran while the table was built, so the row's label is what ties a
        // failure to its arguments.
        EXPECT_TRUE(Near(c.actual, c.expected, 1e-5f))
            << c.what << ": got " << c.actual << " expected " << c.expected;
    }
}

TEST(MathfTest, IntegerRoundingAndApproximately)
{
    // Halves go to the even neighbour: 0.5 falls to 0 while 1.5 rises to 2, and -1.5 mirrors that
    // to -2.
    EXPECT_EQ(Mathf::RoundToInt(0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-1.5f), -2);
    // Floor and ceil follow the number line rather than truncating: -0.5 floors to -1, and its
    // ceiling is 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    // Out of range and NaN give a defined value rather than undefined behaviour.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MIN);
    // NaN gets the same INT_MIN as an out-of-range value, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(Mathf::FloorToInt(std::nanf("")), INT_MIN);

    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance grows with the operands: a gap of 0.5 is accepted at one million, while 0.0001
    // is refused near 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Next to zero there is hardly any slack: even 1e-30 counts as different. Code that tests for
    // "almost zero" needs its own absolute tolerance.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));

    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    // 33 goes up to the next power, while 64 is one already and stays put.
    EXPECT_EQ(Mathf::NextPowerOfTwo(33), 64);
    EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
    // Zero needs special care, because the usual v & (v - 1) == 0 test on its own would accept it.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot)
{
    // The velocity lives outside the loop so that the same variable is handed to each call.
    // Resetting it per frame would start the motion from rest every time.
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    // 200 frames of 1/60 s are about 3.3 seconds, or eleven times the 0.3 s smoothing time, which
    // leaves ample time to settle.
    for (int frame = 0; frame < 200; ++frame) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // The two bounds together require a monotonic approach: never beyond the target and never
        // backwards. ASSERT stops at the first bad frame instead of reporting the ones after it.
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

// ---- Vectors -------------------------------------------------------------------------

TEST(MathVectorTest, HandednessAndBasicOperations)
{
    // Left-handed: right x up = forward, up x forward = right.
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    // Usual precedence applies: (1,2,3) + (2,2,2) - (0,0,1) = (3,4,4).
    EXPECT_EQ(Vector3(1, 2, 3) + Vector3(1, 1, 1) * 2.0f - Vector3(0, 0, 5) / 5.0f, Vector3(3, 4, 4));
    EXPECT_EQ(-Vector3(1, -2, 3), Vector3(-1, 2, -3));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    // Multiplying two Vector2 values works per component, (1*3, 2*4). It is not a dot product.
    EXPECT_EQ(Vector2(1, 2) * Vector2(3, 4), Vector2(3, 8));
    // sqrt(4 + 9 + 36) = 7.
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).magnitude(), 7.0f);

    // == tolerates 1e-5 of distance but not more.
    EXPECT_TRUE(Vector3(1, 1, 1) == Vector3(1, 1, 1.000009f));
    // A difference of 0.00002 is twice the tolerance. Because of that slack, the EXPECT_EQ checks
    // on vectors here are approximate as well.
    EXPECT_TRUE(Vector3(1, 1, 1) != Vector3(1, 1, 1.00002f));
    EXPECT_TRUE(Vector2(1, 1) != Vector2(1.00002f, 1));

    // Too short to normalise gives zero rather than NaN.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
    EXPECT_EQ(Vector2(0, -5).normalized(), Vector2::down);
    // The length is 5 with w counted in, so normalising gives 3/5 and 4/5. Leaving w out would
    // give a different result.
    Vector4 v4(0, 3, 0, 4);
    v4.Normalize();
    EXPECT_EQ(v4, Vector4(0, 0.6f, 0, 0.8f));

    Vector3 v(1, 2, 3);
    // The index operator yields a writable reference on a non-const vector; the next check reads
    // the change back.
    v[1] = 7;
    EXPECT_EQ(v[1], 7.0f);
    // Valid indices run from 0 to the component count minus one. Both ends are tried across the
    // three sizes: 3 for Vector3, -1 for Vector2 and 4 for Vector4.
    EXPECT_THROW(v[3], Engine::ArgumentError);
    EXPECT_THROW(Vector2()[-1], Engine::ArgumentError);
    EXPECT_THROW(Vector4()[4], Engine::ArgumentError);

    // Narrowing drops z, widening to Vector3 fills z with 0, and widening to Vector4 takes w from
    // the caller, where 1 marks a point.
    EXPECT_EQ(Engine::ToVector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Engine::ToVector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(Engine::ToVector4(Vector3(1, 2, 3), 1.0f), Vector4(1, 2, 3, 1));
}

TEST(MathVectorTest, AnglesProjectionsAndMovement)
{
    // The second vector has length sqrt(2), so the angle is right only if the lengths are divided
    // out.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3(1, 0, 1)), 45.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::up, Vector3::down), 180.0f, 1e-4f);
    // A zero vector has no direction; the angle is defined as 0 instead of the NaN that dividing
    // by its length would give.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    // The sign follows AngleAxis: forward turns to right by +90 about up.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
    // In 2D a positive angle runs from right towards up, which is counter-clockwise with y up.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2(1, -1)), -45.0f, 1e-4f);

    // The axis need not have unit length: the dot product is 8, divided by the squared length 4
    // gives 2, and 2 * (0,2,0) = (0,4,0).
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
    // With a zero axis that squared length is 0, so the division has to be avoided; the result is
    // the zero vector.
    EXPECT_EQ(Vector3::Project(Vector3(3, 4, 5), Vector3::zero), Vector3::zero);
    // This is what remains after the projection onto the normal is taken away: (3,4,5) - (0,4,0).
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up), Vector3(3, 0, 5));
    // v - 2 * dot(v, n) * n with a dot product of -1 gives (1,-1,0) + (0,2,0) = (1,1,0).
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));

    // The third argument caps the distance moved. Here 4 of 10 units are covered; in the next
    // check just 1 unit is left, so the target itself comes back.
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 4.0f), Vector3(4, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards(Vector3(9, 0, 0), Vector3(10, 0, 0), 4.0f), Vector3(10, 0, 0));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, Vector2(0, 10), 2.5f), Vector2(0, 2.5f));
    // A longer vector is shortened to the limit with its direction kept; a shorter one is left
    // alone rather than stretched to it.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2.0f), Vector3(0, 0, 2));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2.0f), Vector3(0, 1, 0));
    // Lerp clamps t to 1 and stops at the end point, while LerpUnclamped carries on past it to
    // (2,2,2).
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, 2.0f), Vector3::one);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 2.0f), Vector3(2, 2, 2));
    // Min and Max work per component, so the result can mix parts of both inputs and equal
    // neither.
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector2::Max(Vector2(1, 5), Vector2(4, 2)), Vector2(4, 5));
    EXPECT_FLOAT_EQ(Vector2::Distance(Vector2(1, 1), Vector2(4, 5)), 5.0f);
}

// ---- Quaternion ----------------------------------------------------------------------

TEST(QuaternionTest, RotatesVectorsLikeTheHandTable)
{
    struct Case {
        const char* what;
        Quaternion rotation;
        Vector3 input;
        Vector3 expected;
    };
    // sin(45) = cos(45) = 0.7071. It serves both as the half-angle terms of a 90 degree quaternion
    // and as the split of a vector turned by 45 degrees.
    const float s = std::sqrt(0.5f);
    // Angles are in degrees. The 120 degree turn about (1,1,1) moves x to y, y to z and z to x, so
    // (1,2,3) becomes (3,1,2). The hand-written quaternion is a 90 degree yaw, so it must agree
    // with the AngleAxis rows: right goes to back. A zero axis gives the identity even though the
    // angle is 90.
    const Case cases[] = {
        {"identity", Quaternion::identity, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {"yaw 90 turns forward to right", Quaternion::AngleAxis(90, Vector3::up), Vector3::forward, Vector3::right},
        {"yaw -90 turns forward to left", Quaternion::AngleAxis(-90, Vector3::up), Vector3::forward, Vector3::left},
        {"pitch 90 turns up to forward", Quaternion::AngleAxis(90, Vector3::right), Vector3::up, Vector3::forward},
        {"pitch 90 turns forward to down", Quaternion::AngleAxis(90, Vector3::right), Vector3::forward,
         Vector3::down},
        {"roll 90 turns right to up", Quaternion::AngleAxis(90, Vector3::forward), Vector3::right, Vector3::up},
        {"half turn about up", Quaternion::AngleAxis(180, Vector3::up), Vector3(1, 2, 3), Vector3(-1, 2, -3)},
        {"120 about the diagonal cycles axes", Quaternion::AngleAxis(120, Vector3(1, 1, 1)), Vector3(1, 2, 3),
         Vector3(3, 1, 2)},
        {"yaw 45 keeps length", Quaternion::AngleAxis(45, Vector3::up), Vector3(0, 5, 2), Vector3(2 * s, 5, 2 * s)},
        {"unnormalised axis", Quaternion::AngleAxis(90, Vector3(0, 0, 7)), Vector3::up, Vector3::left},
        {"zero axis is identity", Quaternion::AngleAxis(90, Vector3::zero), Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {"hand-written quaternion", Quaternion(0, s, 0, s), Vector3(3, 0, 0), Vector3(0, 0, -3)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(c.rotation * c.input, c.expected)) << c.what;
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY)
{
    // Composition order: the right operand is applied first.
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up);
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right);
    EXPECT_TRUE(VecNear((yaw * pitch) * Vector3::up, yaw * (pitch * Vector3::up)));
    // Pitch takes up to forward, then yaw takes forward to right. In the other order yaw would
    // leave up alone and the result would be forward, so this check tells the two orders apart.
    EXPECT_TRUE(VecNear((yaw * pitch) * Vector3::up, Vector3::right));

    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    // Right-angle turns keep the expected vectors exact and let each row be followed axis by axis.
    // In the last row a positive pitch dips forward: y = -sin(30) = -0.5 and z = cos(30).
    const Case cases[] = {
        // X then Y: up -> forward -> right; forward -> down -> down; right -> right -> back.
        {Vector3(90, 90, 0), Vector3::up, Vector3::right},
        {Vector3(90, 90, 0), Vector3::forward, Vector3::down},
        {Vector3(90, 90, 0), Vector3::right, Vector3::back},
        // Z then X: right -> up -> forward (X first would leave right -> right -> up).
        {Vector3(90, 0, 90), Vector3::right, Vector3::forward},
        // Z then Y: up -> left -> forward.
        {Vector3(0, 90, 90), Vector3::up, Vector3::forward},
        {Vector3(0, 0, 90), Vector3::right, Vector3::up},
        {Vector3(30, 0, 0), Vector3::forward, Vector3(0, -0.5f, std::sqrt(3.0f) / 2)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(Quaternion::Euler(c.euler) * c.input, c.expected))
            << "Euler" << c.euler.ToString() << " * " << c.input.ToString();
    }

    // The set mixes ordinary angles with negative ones, angles beyond a full turn (400) and the
    // pole at x = 90, where y and z turn about the same line.
    const Vector3 angles[] = {Vector3(10, 20, 30), Vector3(-75, 200, 95), Vector3(90, 45, -45), Vector3(400, -30, 5)};
    for (const Vector3& e : angles) {
        // Read from right to left: z is applied first, then x, then y. Swapping any two factors
        // would describe another convention.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) *
                                    Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed, 1e-3f)) << e.ToString();
    }
}

TEST(QuaternionTest, EulerAnglesRoundTrip)
{
    struct Case {
        Vector3 input;
        Vector3 expected;  // canonical angles eulerAngles reports
    };
    // A pitch beyond 90 is reported from the other side: x = 100 becomes 180 - 100 = 80, with y
    // and z each turned by 180. At the poles z is reported as 0 and its turn moves into y. At x =
    // 90 it is subtracted, so (90, 0, 30) gives y = 0 - 30 = 330. At x = 270 it is added, so (270,
    // 45, 20) gives y = 45 + 20 = 65.
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(30, 0, 0), Vector3(30, 0, 0)},
        {Vector3(0, 45, 0), Vector3(0, 45, 0)},
        {Vector3(0, 0, 60), Vector3(0, 0, 60)},
        {Vector3(10, 20, 30), Vector3(10, 20, 30)},
        {Vector3(330, 200, 100), Vector3(330, 200, 100)},
        {Vector3(45, 135, 225), Vector3(45, 135, 225)},
        {Vector3(89, 359, 1), Vector3(89, 359, 1)},
        {Vector3(275, 10, 350), Vector3(275, 10, 350)},
        // Outside the canonical ranges: the equivalent angles come back.
        {Vector3(-30, -45, -60), Vector3(330, 315, 300)},
        {Vector3(0, 720, 0), Vector3(0, 0, 0)},
        {Vector3(100, 0, 0), Vector3(80, 180, 180)},
        {Vector3(180, 0, 0), Vector3(0, 180, 180)},
        // Gimbal lock: z folds into y.
        {Vector3(90, 30, 0), Vector3(90, 30, 0)},
        {Vector3(90, 0, 30), Vector3(90, 330, 0)},
        {Vector3(270, 45, 20), Vector3(270, 65, 0)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.input);
        const Vector3 e = q.eulerAngles();
        // Comparing modulo 360 accepts 359.9999 where 0 is expected, which rounding can easily
        // produce.
        EXPECT_TRUE(SameAngle(e.x, c.expected.x) && SameAngle(e.y, c.expected.y) && SameAngle(e.z, c.expected.z))
            << "Euler" << c.input.ToString() << " gave " << e.ToString();
        // SameAngle cannot see whether an angle lies in the canonical range, so that is checked
        // here: below 360, and at most a hair under 0.
        for (float component : {e.x, e.y, e.z}) {
            EXPECT_GT(component, -0.01f);
            EXPECT_LT(component, 360.0f);
        }
        // Different angle triples can describe one rotation, so the reported angles are also
        // turned back into a quaternion and compared with the original.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-3f)) << c.input.ToString();
    }
    // Every octant, the gimbal poles and their near neighbours give back the same rotation.
    for (float x : {-180.0f, -135.0f, -90.0f, -89.99f, -45.0f, 0.0f, 30.0f, 89.9f, 89.99f, 90.0f, 120.0f, 270.01f}) {
        // A step of 45 is exact in float, so the loop does reach 180. With 12 pitches and 9 values
        // each for y and z, this makes 972 combinations.
        for (float y = -180.0f; y <= 180.0f; y += 45.0f) {
            for (float z = -180.0f; z <= 180.0f; z += 45.0f) {
                // The offsets of 7 and 3 degrees move y and z off the multiples of 45, where many
                // terms would be zero or equal and could mask a mistake.
                const Quaternion q = Quaternion::Euler(x, y + 7.0f, z + 3.0f);
                // Angles are not compared here, since near the poles the split between y and z is
                // not stable. The rotation they describe is what must survive.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 1e-3f))
                    << x << ", " << y + 7.0f << ", " << z + 3.0f << " gave " << q.eulerAngles().ToString();
            }
        }
    }
}

TEST(QuaternionTest, AngleAxisRoundTripInverseAndAngle)
{
    float angle = 0;
    Vector3 axis;
    // The axis comes back with unit length, so (0,0,-2) is reported as back. Its direction is
    // kept, not flipped to forward with a negative angle.
    Quaternion::AngleAxis(70, Vector3(0, 0, -2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(VecNear(axis, Vector3::back));
    // An angle above 180 is kept as 300 about up. It is not shortened to 60 about down, which
    // would be the same rotation.
    Quaternion::AngleAxis(300, Vector3::up).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 300.0f, 1e-3f);
    EXPECT_TRUE(VecNear(axis, Vector3::up));
    // The identity has no axis of its own, so a fixed one, right, is reported with angle 0.
    // Callers still receive a usable unit vector.
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::right);

    const Quaternion q = Quaternion::Euler(20, -40, 75);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity, 1e-3f));
    // The brackets make this two separate vector rotations, so it checks the inverse without
    // relying on the quaternion product.
    EXPECT_TRUE(VecNear(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(70, Vector3::up)), 70.0f, 1e-3f);
    // Angle measures the rotation, not the 4D vectors: q and -q are 0 apart.
    EXPECT_EQ(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f);
    // Unlike Angle, == compares the quaternion values with a small tolerance. Two equal rotations
    // can therefore compare unequal, which is why these tests use SameRotation where the sign may
    // differ.
    EXPECT_TRUE(q != Quaternion(-q.x, -q.y, -q.z, -q.w));
    // A change of 0.001 degrees in one Euler angle lies within the tolerance of ==.
    EXPECT_TRUE(q == Quaternion::Euler(20, -40, 75.001f));

    // A zero quaternion cannot be scaled to unit length; it becomes the identity instead of NaN.
    EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
    // Dividing (0,2,0,2) by its length sqrt(8) gives (0, 0.7071, 0, 0.7071), the 90 degree yaw.
    EXPECT_TRUE(SameRotation(Quaternion(0, 2, 0, 2).normalized(), Quaternion::AngleAxis(90, Vector3::up)));
}

TEST(QuaternionTest, FromToRotationTakesTheShortestArc)
{
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // Three rows are exact opposites. Their cross product is zero and gives no axis, so any half
    // turn about a perpendicular is valid; the checks below therefore do not ask for a particular
    // axis. The last row is the other extreme, where no turn is needed.
    const Case cases[] = {
        {Vector3::forward, Vector3::right},  {Vector3::up, Vector3::down},   {Vector3::right, Vector3::left},
        {Vector3::forward, Vector3::back},   {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3(0, 0, 5), Vector3(0, 3, 3)}, {Vector3::right, Vector3::right},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // The inputs may have any length, but a rotation keeps length, so both sides are
        // normalised before comparing.
        EXPECT_TRUE(VecNear(q * c.from.normalized(), c.to.normalized(), 1e-5f))
            << c.from.ToString() << " -> " << c.to.ToString();
        // Reaching the target is not enough, since a rotation with extra twist about it would do
        // so too. The total angle must equal the angle between the vectors, which makes it the
        // shortest.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 0.01f)
            << c.from.ToString() << " -> " << c.to.ToString();
    }
    // A zero vector gives no direction to turn from, and the result is the identity.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionTest, LookRotationAlignsForwardAndKeepsUpright)
{
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
    // Turning forward to right is a yaw of +90, in line with the AngleAxis table above.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
    // Rolled: forward stays, up turns to right.
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90)));
    // Looking straight up or down (forward parallel to upwards) still turns forward there.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up), Quaternion::Euler(270, 0, 0)));
    // Positive pitch tips forward downwards, so looking down is x = 90 and looking up is x = 270.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down), Quaternion::Euler(90, 0, 0)));
    // With no direction to look in, the identity is returned.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);

    // None of these is vertical, so "upright" is well defined and the roll checks below make
    // sense. Their lengths differ from 1 on purpose, as the expected forward is normalised.
    const Vector3 directions[] = {Vector3(1, 1, 1), Vector3(-3, 0.5f, -2), Vector3(0.2f, -4, 1)};
    for (const Vector3& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(VecNear(q * Vector3::forward, d.normalized())) << d.ToString();
        // No roll: the rotated right axis stays horizontal and the rotated up leans upwards.
        EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-5f) << d.ToString();
        // A level right axis alone would also fit an upside-down result; this check rules that
        // out.
        EXPECT_GT((q * Vector3::up).y, 0.0f) << d.ToString();
    }
}

TEST(QuaternionTest, InterpolationAndRotateTowards)
{
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up);
    // The same rotation as b with all four signs flipped, used to check that interpolation picks
    // the nearer of the two representations.
    const Quaternion minusB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up), 1e-3f));
    // -b is the same rotation: still the short way round, not 270 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::AngleAxis(45, Vector3::up), 1e-3f));
    // Slerp clamps t to 1, while SlerpUnclamped below continues at the same rate: twice 90 is 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::up), 1e-3f));
    // Lerp mixes the components linearly. At the midpoint symmetry makes it agree with Slerp, so
    // it can be compared with 45 degrees there; at other values of t the two drift apart.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, minusB, 0.5f), Quaternion::AngleAxis(45, Vector3::up), 1e-3f));
    // The dot product with itself is the squared length. A plain mix at t = 0.3 would give about
    // 0.88, so this shows that Lerp normalises its result.
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(a, b, 0.3f), Quaternion::Lerp(a, b, 0.3f)), 1.0f, 1e-5f);
    // Nearly equal rotations take the linear path without dividing by a tiny sine.
    const Quaternion nearA = Quaternion::AngleAxis(0.01f, Vector3::right);
    // The tolerance of 0.001 degrees is smaller than the expected 0.005, so returning either end
    // point unchanged would still fail.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(a, nearA, 0.5f), Quaternion::AngleAxis(0.005f, Vector3::right), 1e-3f));

    // The limit is in degrees: 30 of the 90 are covered. A limit of 200 exceeds the whole way and
    // ends at b without overshooting.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::AngleAxis(30, Vector3::up), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200.0f), b));
    // The remaining angle is 0 here, so a step fraction of limit / angle would divide by zero; the
    // target must come back unchanged.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(b, b, 5.0f), b));
}

// ---- Matrix4x4 -----------------------------------------------------------------------

struct TrsCase {
    Vector3 position;
    // Degrees, handed to Quaternion::Euler.
    Vector3 euler;
    Vector3 scale;
};

// Shared by the TRS and inverse tests. No scale component may be 0, or the matrix would have no
// inverse. The last row mirrors one axis with a scale of -1, and two rows scale unevenly so that a
// wrong order of scale and rotation shows.
const TrsCase kTrsCases[] = {
    {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 1)},
    {Vector3(1, 2, 3), Vector3(0, 90, 0), Vector3(2, 2, 2)},
    {Vector3(-5, 0.5f, 10), Vector3(30, -60, 45), Vector3(1, 3, 0.5f)},
    {Vector3(100, -20, 7), Vector3(170, 10, -80), Vector3(-1, 0.25f, 4)},
};

TEST(Matrix4x4Test, TrsMatchesScaleThenRotateThenTranslate)
{
    // The origin isolates the translation, the unit x point picks out a single column, and the
    // other two mix all axes.
    const Vector3 points[] = {Vector3::zero, Vector3(1, 0, 0), Vector3(1, -2, 3), Vector3(-0.5f, 4, 2)};
    for (const TrsCase& c : kTrsCases) {
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        // The rightmost factor acts first, so points are scaled, then rotated, then moved.
        EXPECT_TRUE(MatrixNear(m, Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(rotation) *
                                      Matrix4x4::Scale(c.scale)));
        for (const Vector3& p : points) {
            // Worked for the second row and point (1,0,0): the scale gives (2,0,0), yaw 90 turns
            // that to (0,0,-2), and adding (1,2,3) gives (1,2,1).
            const Vector3 byHand = c.position + rotation * Vector3::Scale(c.scale, p);
            EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(p), byHand, 1e-4f)) << c.euler.ToString() << p.ToString();
            // MultiplyPoint also divides by w, but the bottom row of a TRS matrix is (0,0,0,1), so
            // w stays 1 and both methods must agree.
            EXPECT_TRUE(VecNear(m.MultiplyPoint(p), byHand, 1e-4f)) << c.euler.ToString() << p.ToString();
            // Directions ignore the translation.
            EXPECT_TRUE(VecNear(m.MultiplyVector(p), rotation * Vector3::Scale(c.scale, p), 1e-4f));
            // With w = 1 the full 4D product includes the translation; with w = 0 it would drop
            // out, as for directions.
            const Vector4 homogeneous = m * Engine::ToVector4(p, 1.0f);
            EXPECT_TRUE(VecNear(Engine::ToVector3(homogeneous), byHand, 1e-4f));
        }
        EXPECT_TRUE(VecNear(m.GetPosition(), c.position));
        // A rotation has determinant 1 and a translation does not count, so the scale product
        // remains: 8 for the second row, and -1 for the mirrored last one.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
    }
}

TEST(Matrix4x4Test, InverseUndoesTheMatrix)
{
    for (const TrsCase& c : kTrsCases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        const Matrix4x4 inv = m.inverse();
        // Both products are checked, and the MatrixNear tolerance absorbs rounding that differs
        // between the two orders.
        EXPECT_TRUE(MatrixNear(inv * m, Matrix4x4::identity)) << c.euler.ToString();
        EXPECT_TRUE(MatrixNear(m * inv, Matrix4x4::identity)) << c.euler.ToString();
        const Vector3 p(3, -1, 2);
        EXPECT_TRUE(VecNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
    }
    // A general (projective) matrix with no zero pattern.
    const Matrix4x4 general(Vector4(2, 1, 0.5f, 0.1f), Vector4(-1, 3, 0.2f, 0.3f), Vector4(0.4f, -2, 1, 0.5f),
                            Vector4(5, 6, -7, 1));
    // The bottom row is not (0,0,0,1), so a shortcut that inverts just the 3x3 part and the
    // translation would fail here.
    EXPECT_TRUE(MatrixNear(general.inverse() * general, Matrix4x4::identity));
    EXPECT_NEAR(general.inverse().determinant() * general.determinant(), 1.0f, 1e-4f);

    // Singular: zero scale on one axis.
    const Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
    // The determinant is 1 * 0 * 1 = 0 exactly, as no rounding is involved.
    EXPECT_EQ(flat.determinant(), 0.0f);
    // A singular matrix yields the zero matrix instead of infinities. Callers that may meet a zero
    // scale have to expect this.
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4Test, ProjectiveDivideRowsColumnsAndDecomposition)
{
    // w' = z, so points are divided by their depth; MultiplyPoint3x4 ignores the bottom row.
    Matrix4x4 projection = Matrix4x4::identity;
    // For the point (2,4,2) the new w is 2, so MultiplyPoint halves it to (1,2,1). The other two
    // methods do no division.
    projection.SetRow(3, Vector4(0, 0, 1, 0));
    EXPECT_TRUE(VecNear(projection.MultiplyPoint(Vector3(2, 4, 2)), Vector3(1, 2, 1)));
    EXPECT_TRUE(VecNear(projection.MultiplyPoint3x4(Vector3(2, 4, 2)), Vector3(2, 4, 2)));
    EXPECT_TRUE(VecNear(projection.MultiplyVector(Vector3(2, 4, 2)), Vector3(2, 4, 2)));

    Matrix4x4 m;
    m.SetColumn(1, Vector4(1, 2, 3, 4));
    // The row overwrites the cell it shares with the column, row 2 of column 1, so the 3 set
    // before becomes 6. Setting the column last would leave 3 there.
    m.SetRow(2, Vector4(5, 6, 7, 8));
    EXPECT_EQ(m.GetColumn(1), Vector4(1, 2, 6, 4));
    EXPECT_EQ(m.GetRow(2), Vector4(5, 6, 7, 8));
    // Arguments are row, then column. The flat index 1 * 4 + 2 and the member m21 name the same
    // cell.
    EXPECT_EQ(m(2, 1), 6.0f);
    EXPECT_EQ(m[1 * 4 + 2], 6.0f);  // column-major index
    EXPECT_EQ(m.m21, 6.0f);
    // Row 1 and column 1 differ in their values, so a transpose that did nothing would be noticed.
    EXPECT_EQ(m.transpose().GetRow(1), m.GetColumn(1));
    EXPECT_EQ(m.transpose().transpose(), m);
    EXPECT_THROW(m(4, 0), Engine::ArgumentError);
    EXPECT_THROW(m[16], Engine::ArgumentError);
    EXPECT_THROW(m.GetColumn(-1), Engine::ArgumentError);

    EXPECT_TRUE(Matrix4x4::identity.isIdentity());
    EXPECT_FALSE(Matrix4x4::Translate(Vector3(0, 0, 1)).isIdentity());

    const Quaternion rotation = Quaternion::Euler(30, -60, 45);
    // The scale is uneven, so its lengths must be divided out before the rotation can be read. All
    // three are positive, because the length of a column carries no sign.
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3(1, 2, 3), rotation, Vector3(2, 0.5f, 3));
    EXPECT_TRUE(SameRotation(trs.rotation(), rotation, 1e-3f));
    EXPECT_TRUE(VecNear(trs.lossyScale(), Vector3(2, 0.5f, 3), 1e-5f));
    for (const Vector3& v : {Vector3::right, Vector3(1, -2, 3)}) {
        EXPECT_TRUE(VecNear(Matrix4x4::Rotate(rotation).MultiplyVector(v), rotation * v));
    }
}

// ---- Rect, Bounds, Ray, RectOffset ---------------------------------------------------

TEST(MathRectTest, EdgeSettersKeepTheOppositeEdge)
{
    // The arguments are x, y, width and height, so the right edge is 10 + 100 and the far y edge
    // 20 + 50.
    Rect r(10, 20, 100, 50);
    EXPECT_EQ(r.xMax(), 110.0f);
    EXPECT_EQ(r.yMax(), 70.0f);
    // Size is stored rather than the far edge, so moving an edge must recompute it: width 110 - 30
    // = 80.
    r.SetXMin(30);  // right edge stays at 110
    EXPECT_EQ(r, Rect(30, 20, 80, 50));
    r.SetYMin(0);  // top edge stays at 70
    EXPECT_EQ(r, Rect(30, 0, 80, 70));
    r.SetXMax(50);  // left edge stays at 30
    EXPECT_EQ(r, Rect(30, 0, 20, 70));
    r.SetYMax(10);
    EXPECT_EQ(r, Rect(30, 0, 20, 10));
    r.SetMin(Vector2(40, 5));  // past the old max's x: width goes negative
    // The old max was (50, 10), so the size becomes 50 - 40 = 10 by 10 - 5 = 5.
    EXPECT_EQ(r, Rect(40, 5, 10, 5));
    // Now min stays at (40, 5), and the size is 0 - 40 = -40 by 0 - 5 = -5. The edges are not
    // swapped, so sizes can turn negative.
    r.SetMax(Vector2(0, 0));
    EXPECT_EQ(r, Rect(40, 5, -40, -5));

    Rect c(0, 0, 10, 4);
    // Moving the centre keeps the size, which puts the corner half a size away, at (-5, -2).
    c.SetCenter(Vector2(0, 0));
    EXPECT_EQ(c, Rect(-5, -2, 10, 4));
    c.SetPosition(Vector2(1, 1));
    EXPECT_EQ(c.size(), Vector2(10, 4));
    // Resizing keeps the corner at (1, 1) rather than the centre, so the centre lands on (2, 2).
    c.SetSize(Vector2(2, 2));
    EXPECT_EQ(c.center(), Vector2(2, 2));
    // This takes edges, not a size: width 4 - 1 = 3, height 8 - 2 = 6.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 8), Rect(1, 2, 3, 6));
}

TEST(MathRectTest, ContainsIncludesMinAndExcludesMax)
{
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 point;
        bool inside;
    };
    // Leaving out the max edges means that a point on the border between two adjacent rectangles
    // belongs to just one of them.
    const Case cases[] = {
        {Vector2(0, 0), true},      {Vector2(5, 2.5f), true},  {Vector2(9.999f, 4.999f), true},
        {Vector2(10, 2), false},    {Vector2(5, 5), false},    {Vector2(-0.001f, 2), false},
        {Vector2(5, -0.001f), false}, {Vector2(10, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();
    }
    // A flipped rectangle contains nothing unless inverse rectangles are allowed.
    const Rect flipped(10, 5, -10, -5);
    // Its xMin is 10 and its xMax is 0, so no x can be at least the one and below the other. With
    // the flag set, the covered area is 0..10 by 0..5.
    EXPECT_FALSE(flipped.Contains(Vector2(5, 2)));
    EXPECT_TRUE(flipped.Contains(Vector3(5, 2, 0), true));

    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edges do not overlap
    // A width of -1 from x = 12 covers 11..12, which lies outside r in any case.
    EXPECT_FALSE(r.Overlaps(Rect(12, 2, -1, 1)));
    // A width of -3 reaches back to x = 9 and does overlap r, but that counts because the flag
    // allows inverse rectangles.
    EXPECT_TRUE(r.Overlaps(Rect(12, 2, -3, 1), true));
}

TEST(BoundsRayOffsetTest, SmallValueTypes)
{
    // The arguments are centre and full size; extents hold half the size, so min and max are
    // centre minus and plus (1,2,3).
    Engine::Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.min(), Vector3(0, -1, -2));
    EXPECT_EQ(b.max(), Vector3(2, 3, 4));
    EXPECT_TRUE(b.Contains(Vector3(2, 3, 4)));  // faces count
    EXPECT_FALSE(b.Contains(Vector3(2.01f, 0, 0)));
    // Just the max x has to grow, from 2 to 5; the point already lies within the other ranges.
    b.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(b.min(), Vector3(0, -1, -2));
    EXPECT_EQ(b.max(), Vector3(5, 3, 4));
    // This box spans -1..1, 9..11 and -1..1, so it pushes max y to 11 and min x to -1 and leaves
    // the rest.
    b.Encapsulate(Engine::Bounds(Vector3(0, 10, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.max(), Vector3(5, 11, 4));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -2));
    // This box starts at x = 5, exactly the face of b, and touching counts here, unlike for
    // Rect::Overlaps. The next one starts at x = 6 and leaves a gap.
    EXPECT_TRUE(b.Intersects(Engine::Bounds(Vector3(6, 0, 0), Vector3(2, 2, 2))));   // touching
    EXPECT_FALSE(b.Intersects(Engine::Bounds(Vector3(7, 0, 0), Vector3(2, 2, 2))));
    // Each coordinate is clamped to the box: x drops from 100 to 5, while y and z are already
    // inside.
    EXPECT_EQ(b.ClosestPoint(Vector3(100, 0, 0)), Vector3(5, 0, 0));

    // The direction is normalised when it is stored, so the GetPoint parameter is a distance: 2.5
    // means 2.5 units, not 25.
    const Engine::Ray ray(Vector3(1, 0, 0), Vector3(0, 0, 10));
    EXPECT_EQ(ray.direction(), Vector3::forward);
    EXPECT_EQ(ray.GetPoint(2.5f), Vector3(1, 0, 2.5f));
    Engine::Ray2D ray2(Vector2::zero, Vector2(3, 4));
    // (3,4) has length 5, so ten units along it end at (6,8).
    EXPECT_EQ(ray2.GetPoint(10), Vector2(6, 8));
    // The setter has to normalise as well, or GetPoint would change scale after the direction is
    // replaced.
    ray2.SetDirection(Vector2(0, -2));
    EXPECT_EQ(ray2.direction(), Vector2::down);

    // The order is left, right, top, bottom, so horizontal is 1 + 2 and vertical is 3 + 4.
    const Engine::RectOffset offset(1, 2, 3, 4);
    EXPECT_EQ(offset.horizontal(), 3);
    EXPECT_EQ(offset.vertical(), 7);
    // Adding moves the corner by left and top, to 10 - 1 = 9 and 10 - 3 = 7, and grows the size by
    // both sides: 20 + 3 and 20 + 7.
    EXPECT_EQ(offset.Add(Rect(10, 10, 20, 20)), Rect(9, 7, 23, 27));
    EXPECT_EQ(offset.Remove(offset.Add(Rect(10, 10, 20, 20))), Rect(10, 10, 20, 20));
}

// ---- Color ---------------------------------------------------------------------------

TEST(MathColorTest, Color32ConversionRoundsAndClamps)
{
    // Every byte survives byte -> float -> byte.
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        // Green runs opposite to red and blue, so a mix-up between green and its neighbours shows
        // up.
        const Color32 c(byte, static_cast<std::uint8_t>(255 - v), byte, 255);
        ASSERT_EQ(Engine::ToColor32(Engine::ToColor(c)), c) << v;
    }
    struct Case {
        float channel;
        int expected;
    };
    // The channel is multiplied by 255 and rounded: 0.003 gives 0.765, so 1, and 0.001 gives
    // 0.255, so 0. Values outside 0..1 are clamped, and NaN becomes 0.
    const Case cases[] = {
        {0.0f, 0},   {1.0f, 255},  {0.5f, 128} /* 127.5 rounds to even */, {0.2f, 51},
        {0.003f, 1}, {0.001f, 0},  {-1.0f, 0},                            {2.0f, 255},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Engine::ToColor32(Color(c.channel, 0, 0, 1)).r, c.expected) << c.channel;
    }
    EXPECT_EQ(Engine::ToColor(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
    // Byte interpolation drops the fraction: halfway to 255 is 127.5, stored as 127, while
    // ToColor32 above turns the same 127.5 into 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 255, 100, 10), 0.5f), Color32(127, 127, 50, 5));
    // 200 * 2 = 400 does not fit in a byte. It saturates at 255 instead of wrapping round to 144.
    EXPECT_EQ(Color32::LerpUnclamped(Color32(0, 0, 0, 0), Color32(200, 200, 200, 200), 2.0f),
              Color32(255, 255, 255, 255));
}

TEST(MathColorTest, ArithmeticAndConstants)
{
    // Arithmetic covers alpha too and does not clamp: two opaque colours add up to alpha 2, and
    // subtracting them leaves alpha 0.
    EXPECT_EQ(Color::red + Color::green, Color(1, 1, 0, 2));
    EXPECT_EQ(Color::white - Color::blue, Color(1, 1, 0, 0));
    // Gray has alpha 1, so the product halves the colour channels and keeps alpha at 0.5. The
    // scalar product below halves alpha as well.
    EXPECT_EQ(Color(1, 0.5f, 0.2f, 0.5f) * Color::gray, Color(0.5f, 0.25f, 0.1f, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Black is opaque, so alpha stays at 1 while the colour channels move a quarter of the way.
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
    // The channel weights sum to 1, so white stays at 1; pure red shows the red weight alone.
    EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-6f);
    EXPECT_NEAR(Color::red.grayscale(), 0.299f, 1e-6f);
    // The named yellow is not pure red plus green: it has 235 green and a trace of blue. Code must
    // not expect (255, 255, 0).
    EXPECT_EQ(Engine::ToColor32(Color::yellow), Color32(255, 235, 4, 255));
    EXPECT_EQ(Color::clear.a, 0.0f);
    // The constructor with three arguments fills in alpha 1, so such colours are opaque.
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f), Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_THROW(Color()[4], Engine::ArgumentError);
}

// ---- Text forms ----------------------------------------------------------------------

TEST(MathToStringTest, EngineTextForms)
{
    struct Case {
        std::string actual;
        std::string expected;
    };
    // The number of decimals differs by type: two for vectors and rectangles, five for
    // quaternions, three for Color and whole numbers for Color32. Bounds prints its extents, so a
    // size of 2 shows as 1.00. Infinity and NaN are spelled out.
    const Case cases[] = {
        {Vector2(1, 2.5f).ToString(), "(1.00, 2.50)"},
        {Vector3(1, -2, 3.14159f).ToString(), "(1.00, -2.00, 3.14)"},
        {Vector3(-0.001f, 0, -0.0f).ToString(), "(0.00, 0.00, 0.00)"},  // no "-0.00"
        {Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)"},
        {Vector3(Mathf::Infinity, Mathf::NegativeInfinity, std::nanf("")).ToString(), "(Infinity, -Infinity, NaN)"},
        {Quaternion::identity.ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)"},
        {Color::red.ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)"},
        {Color32(255, 0, 7, 128).ToString(), "RGBA(255, 0, 7, 128)"},
        {Rect(1, 2, 3, 4.5f).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.50)"},
        {Engine::Bounds(Vector3::zero, Vector3(2, 2, 2)).ToString(),
         "Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00)"},
        {Engine::Ray(Vector3::zero, Vector3::up).ToString(), "Origin: (0.00, 0.00, 0.00), Dir: (0.00, 1.00, 0.00)"},
        {Engine::RectOffset(1, 2, 3, 4).ToString(), "RectOffset (l:1 r:2 t:3 b:4)"},
    };
    for (const Case& c : cases) {
        // The strings are compared exactly, so a change in spacing, labels or decimals fails here.
        // The failure messages above, which print through ToString, would change with it.
        EXPECT_EQ(c.actual, c.expected);
    }
}

}  // namespace
