// Transforms: world/local conversions through nested, rotated and non-uniformly scaled
// parents, re-parenting, sibling order and lookup; RectTransform layout inside a
// parent rectangle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "MathPrinters.h"
#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace EngineTest {
namespace {

using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Rect;
using Engine::RectTransform;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TransformTest = RuntimeTest;
using RectTransformTest = RuntimeTest;

constexpr float kTol = 1e-4f;  // relative to the magnitude of the expected value

// The allowed error is tol times the larger of 1 and the expected magnitude: with 1e-4, an
// expected 100 may be off by 0.01, while an expected 0 or 0.5 may be off by 0.0001. Without the
// floor of 1, an expected zero would demand an exact match. A NaN on either side makes the
// comparison false, so it counts as a mismatch.
bool Close(float actual, float expected, float tol) {
    return std::fabs(actual - expected) <= tol * std::fmax(1.0f, std::fabs(expected));
}

// Prints seven significant digits, one more than a stream's default, which helps to tell nearly
// equal coordinates apart in a failure message.
std::string Text(const Vector3& v) {
    std::ostringstream os;
    os.precision(7);
    os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return os.str();
}

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tol = kTol) {
    // Each component is judged against its own expected size, not the length of the vector: for an
    // expected (1000, 0, 0), x may be off by 0.1 but y and z by only 0.0001. The result carries
    // both vectors, so EXPECT_TRUE can print them.
    if (Close(actual.x, expected.x, tol) && Close(actual.y, expected.y, tol) && Close(actual.z, expected.z, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(actual) << " is not " << Text(expected);
}

::testing::AssertionResult Near(const Vector2& actual, const Vector2& expected, float tol = kTol) {
    // Widened with z = 0 on both sides, so the third comparison cannot fail; a failure message
    // shows three coordinates for a two-dimensional value.
    return Near(Vector3(actual.x, actual.y, 0), Vector3(expected.x, expected.y, 0), tol);
}

::testing::AssertionResult Near(const Rect& actual, const Rect& expected, float tol = kTol) {
    // Compares the stored corner and size, so an error in the far edge shows up as an error in
    // width or height.
    if (Close(actual.x, expected.x, tol) && Close(actual.y, expected.y, tol) &&
        Close(actual.width, expected.width, tol) && Close(actual.height, expected.height, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected, float tol = kTol) {
    // Stops at the first element that differs and then prints both matrices whole, since one wrong
    // element rarely tells which factor was wrong.
    for (int i = 0; i < 16; ++i)
        if (!Close(actual[i], expected[i], tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " is not " << expected[i]
                                                 << "\nactual:\n"
                                                 << actual.ToString() << "expected:\n"
                                                 << expected.ToString();
    return ::testing::AssertionSuccess();
}

/// Same rotation (q and -q alike): the rotated basis vectors agree.
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected) {
    // A rotation is linear, so if two of them agree on the three basis vectors they agree on any
    // vector, within the tolerance.
    for (const Vector3& axis : {Vector3::right, Vector3::up, Vector3::forward}) {
        // A failed result is extended and returned, so the message names the first axis that
        // disagreed as well as both quaternions.
        auto r = Near(actual * axis, expected * axis);
        if (!r) return r << " (rotating " << Text(axis) << "; " << actual.ToString() << " vs " << expected.ToString()
                         << ")";
    }
    return ::testing::AssertionSuccess();
}

// Reference values for one level of a hierarchy, worked out apart from Transform. matrix() and
// Apply() reach the same mapping by two routes, so a test can compare a Transform with both and a
// mistake in one route does not hide. Angles are in degrees and the quaternion is rebuilt on each
// call.
struct Trs {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;

    Quaternion rotation() const { return Quaternion::Euler(euler); }
    Matrix4x4 matrix() const { return Matrix4x4::TRS(position, rotation(), scale); }
    /// Scale, then rotate, then translate, without going through a matrix.
    Vector3 Apply(const Vector3& p) const { return position + rotation() * Vector3::Scale(scale, p); }
    // An exact test against zero, good enough because the tables write unrotated levels as literal
    // zeros. A full turn of 360 degrees would count as rotated.
    bool rotated() const { return euler.sqrMagnitude() > 0; }
};

// Three nested levels, each given in the space of the one before it, so the world mapping of the
// leaf is root, then mid, then leaf multiplied from left to right.
struct ChainCase {
    const char* name;
    Trs root, mid, leaf;
};

// The table is built on the first call and shared afterwards. Its rows grow harder: rotation below
// a non-uniform scale brings shear, which a single position, rotation and scale cannot express,
// and negative scales mirror. All scales are non-zero because the tests invert the resulting
// matrices; a new row has to keep to that.
const std::vector<ChainCase>& ChainCases() {
    static const std::vector<ChainCase> cases = {
        {"translation only",
         {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
         {{-4, 0, 5}, {0, 0, 0}, {1, 1, 1}},
         {{0.5f, -1, 2}, {0, 0, 0}, {1, 1, 1}}},
        {"non-uniform scale, no rotation",
         {{1, 2, 3}, {0, 0, 0}, {2, 3, 4}},
         {{-4, 1, 5}, {0, 0, 0}, {0.5f, 2, 1}},
         {{0.5f, -1, 2}, {0, 0, 0}, {3, 0.25f, -1}}},
        {"one axis per level",
         {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
         {{1, 0, 0}, {90, 0, 0}, {1, 1, 1}},
         {{0, 1, 0}, {0, 0, 90}, {1, 1, 1}}},
        {"uniform scale with rotations",
         {{3, -1, 2}, {0, 45, 0}, {2, 2, 2}},
         {{0, 4, 0}, {30, 0, 60}, {0.5f, 0.5f, 0.5f}},
         {{1, 1, -1}, {-15, 120, 10}, {3, 3, 3}}},
        {"rotations about several axes with non-uniform scale",
         {{10, -5, 2}, {30, 45, 60}, {2, 1, 0.5f}},
         {{1, 2, 3}, {-20, 110, 5}, {1, 3, 1}},
         {{-2, 0.5f, 4}, {75, -30, 150}, {0.25f, 2, 1.5f}}},
        {"mirrored parent",
         {{0, 0, 5}, {10, 200, -35}, {-1, 1, 2}},
         {{2, -3, 1}, {0, -90, 45}, {1, -0.5f, 1}},
         {{1, 0, 0}, {60, 60, 60}, {2, 1, 1}}},
    };
    return cases;
}

// Plain pointers that own nothing: a parent owns its children, so destroying the root would leave
// all three dangling.
struct Chain {
    SceneObject* root;
    SceneObject* mid;
    SceneObject* leaf;
};

// Writes local values, so the result does not depend on the parent or on whether the parent has
// been placed yet.
void ApplyLocal(Transform* t, const Trs& trs) {
    t->SetLocalPosition(trs.position);
    t->SetLocalRotation(trs.rotation());
    t->SetLocalScale(trs.scale);
}

// The objects are linked first and placed afterwards; since the values are local, placing the root
// does not disturb the levels below. Nothing here destroys the chain, so the chains of earlier
// table rows stay in the scene under the same names. Callers work with the returned pointers
// rather than looking objects up by name.
Chain MakeChain(const ChainCase& c) {
    Chain chain{};
    chain.root = SceneObject::Create("root");
    chain.mid = SceneObject::Create("mid", chain.root->transform());
    chain.leaf = SceneObject::Create("leaf", chain.mid->transform());
    ApplyLocal(chain.root->transform(), c.root);
    ApplyLocal(chain.mid->transform(), c.mid);
    ApplyLocal(chain.leaf->transform(), c.leaf);
    return chain;
}

// The origin shows the translation alone, the three unit points show one column of the linear part
// each, and the last two mix axes, signs and magnitudes.
const std::vector<Vector3> kSamplePoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 5}, {-0.5f, 7, 0.25f}};

// Compares the leaf's world values with matrix products, with quaternion products and with
// Trs::Apply, which uses no matrix. Agreement of separate routes guards against one shared
// mistake, such as a swapped multiplication order.
TEST_F(TransformTest, TransformMathTable) {
    for (const ChainCase& c : ChainCases()) {
        SCOPED_TRACE(c.name);
        const Chain chain = MakeChain(c);
        const Transform* leaf = chain.leaf->transform();
        const Transform* mid = chain.mid->transform();

        // Parents stand on the left, because a point is multiplied from the right and has to pass
        // through the leaf first and the root last.
        const Matrix4x4 midWorld = c.root.matrix() * c.mid.matrix();
        const Matrix4x4 leafWorld = midWorld * c.leaf.matrix();
        EXPECT_TRUE(Near(mid->localToWorldMatrix(), midWorld));
        EXPECT_TRUE(Near(leaf->localToWorldMatrix(), leafWorld));
        EXPECT_TRUE(Near(leaf->worldToLocalMatrix() * leaf->localToWorldMatrix(), Matrix4x4::identity));

        // A leaf's own rotation and scale do not move its origin, so its local position goes
        // through the two parents only. In the unrotated scaled row, mid takes (0.5, -1, 2) to (-4
        // + 0.5 x 0.5, 1 - 2, 5 + 2) = (-3.75, -1, 7), and root takes that to (1 - 7.5, 2 - 3, 3 +
        // 28) = (-6.5, -1, 31).
        const Vector3 expectedPosition = c.root.Apply(c.mid.Apply(c.leaf.position));
        EXPECT_TRUE(Near(leaf->position(), expectedPosition));
        EXPECT_TRUE(Near(leaf->position(), midWorld.MultiplyPoint3x4(c.leaf.position)));
        EXPECT_TRUE(Near(leaf->localPosition(), c.leaf.position));

        // Scales are left out on purpose: the world rotation is the product of the local rotations
        // even under a mirrored parent, where a rotation read back from the world matrix could
        // differ.
        const Quaternion expectedRotation = c.root.rotation() * c.mid.rotation() * c.leaf.rotation();
        EXPECT_TRUE(SameRotation(leaf->rotation(), expectedRotation));

        for (const Vector3& p : kSamplePoints) {
            SCOPED_TRACE("p = " + Text(p));
            const Vector3 world = leaf->TransformPoint(p);
            EXPECT_TRUE(Near(world, c.root.Apply(c.mid.Apply(c.leaf.Apply(p)))));
            EXPECT_TRUE(Near(world, leafWorld.MultiplyPoint3x4(p)));
            EXPECT_TRUE(Near(leaf->InverseTransformPoint(world), p));
            // Undoing the two outer levels leaves the point as the leaf placed it in mid's space,
            // which catches an inverse that goes one level too far or not far enough.
            EXPECT_TRUE(Near(mid->InverseTransformPoint(world), c.leaf.Apply(p)));

            const Vector3 v = leaf->TransformVector(p);
            // A vector takes rotation and scale but no translation, so in the translation-only row
            // it comes back unchanged and the sample at the origin stays zero in all rows.
            EXPECT_TRUE(Near(v, leafWorld.MultiplyVector(p)));
            EXPECT_TRUE(Near(leaf->InverseTransformVector(v), p));

            // Directions ignore scale (even mirroring): a pure rotation, length kept.
            const Vector3 d = leaf->TransformDirection(p);
            EXPECT_TRUE(Near(d, expectedRotation * p));
            // The slack grows with the length but stays above zero for the origin: (3, -2, 5) is
            // about 6.16 long and may be off by about 0.0007.
            EXPECT_NEAR(d.magnitude(), p.magnitude(), 1e-4f * (1 + p.magnitude()));
            EXPECT_TRUE(Near(leaf->InverseTransformDirection(d), p));
        }

        // The axes follow the rotation product, not the columns of the world matrix: under the
        // mirrored parent those columns are flipped and stretched.
        EXPECT_TRUE(Near(leaf->forward(), expectedRotation * Vector3::forward));
        EXPECT_TRUE(Near(leaf->right(), expectedRotation * Vector3::right));
        EXPECT_TRUE(Near(leaf->up(), expectedRotation * Vector3::up));

        // Multiplying scales level by level is exact only while the axes of the levels line up, so
        // rows with a rotation are left out. The unrotated scaled row gives (2 x 0.5 x 3, 3 x 2 x
        // 0.25, 4 x 1 x -1) = (3, 1.5, -4).
        if (!c.root.rotated() && !c.mid.rotated() && !c.leaf.rotated()) {
            EXPECT_TRUE(
                Near(leaf->lossyScale(), Vector3::Scale(Vector3::Scale(c.root.scale, c.mid.scale), c.leaf.scale)));
        }
    }
}

// Runs the opposite way to the table test: a world value is written and the local one has to come
// out so that parents and local value together give the target. The parents' matrix and rotation
// are computed from the table, so the solved local values are checked without relying on the world
// getters.
TEST_F(TransformTest, SettingWorldValuesSolvesForLocalOnes) {
    const Vector3 target(7, -3, 2);
    const Quaternion targetRotation = Quaternion::Euler(10, 20, 30);
    for (const ChainCase& c : ChainCases()) {
        SCOPED_TRACE(c.name);
        const Chain chain = MakeChain(c);
        Transform* leaf = chain.leaf->transform();
        const Matrix4x4 midWorld = c.root.matrix() * c.mid.matrix();
        const Quaternion midRotation = c.root.rotation() * c.mid.rotation();

        leaf->SetPosition(target);
        EXPECT_TRUE(Near(leaf->position(), target));
        EXPECT_TRUE(Near(midWorld.MultiplyPoint3x4(leaf->localPosition()), target));
        // The local position is the target taken back through the two parents; the leaf's own
        // rotation and scale have no part in it, and the scale has to stay as it was.
        EXPECT_TRUE(Near(leaf->localPosition(), midWorld.inverse().MultiplyPoint3x4(target)));
        EXPECT_TRUE(Near(leaf->localScale(), c.leaf.scale));

        leaf->SetRotation(targetRotation);
        EXPECT_TRUE(SameRotation(leaf->rotation(), targetRotation));
        // From world = parent x local it follows that local = inverse(parent) x world. The inverse
        // has to stand on the left, because quaternion products do not commute.
        EXPECT_TRUE(SameRotation(leaf->localRotation(), Quaternion::Inverse(midRotation) * targetRotation));
        EXPECT_TRUE(Near(leaf->position(), target)) << "rotating turns about the object's own origin";

        const Quaternion other = Quaternion::Euler(-40, 5, 170);
        // Uses a position and a rotation unlike those just set, so values left over from the two
        // single setters cannot pass these checks.
        leaf->SetPositionAndRotation(-target, other);
        EXPECT_TRUE(Near(leaf->position(), -target));
        EXPECT_TRUE(SameRotation(leaf->rotation(), other));

        // Moving a parent carries the child along: the child's local values stay.
        const Vector3 localBefore = leaf->localPosition();
        chain.mid->transform()->SetPosition(Vector3(100, 0, 0));
        EXPECT_TRUE(Near(leaf->localPosition(), localBefore));
        // The expected place is worked out through the moved parent, so a leaf still reporting its
        // old world position fails here even though its local position is right.
        EXPECT_TRUE(Near(leaf->position(), chain.mid->transform()->TransformPoint(localBefore)));
    }
}

TEST_F(TransformTest, EulerAnglesAreReadThroughTheParent) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", parent->transform());
    parent->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    // World and parent both turn about up, so the local angle is 30 - 90 = -60, which reads back
    // as 300.
    child->transform()->SetEulerAngles(Vector3(0, 30, 0));
    // The tolerance is wider than the default because angles are recovered from a quaternion,
    // which loses some precision: 1e-3 allows 0.03 degrees on an expected 30.
    EXPECT_TRUE(Near(child->transform()->eulerAngles(), Vector3(0, 30, 0), 1e-3f));
    EXPECT_TRUE(Near(child->transform()->localEulerAngles(), Vector3(0, 300, 0), 1e-3f));

    // Euler order Z, then X, then Y about fixed axes.
    child->transform()->SetLocalEulerAngles(Vector3(90, 0, 90));
    // The right-hand factor acts first. Turning about forward takes right to up, and turning about
    // right then takes up to forward; in the reverse order, right would end at up, so the check
    // tells the two orders apart.
    EXPECT_TRUE(SameRotation(child->transform()->localRotation(),
                             Quaternion::AngleAxis(90, Vector3::right) * Quaternion::AngleAxis(90, Vector3::forward)));
}

TEST_F(TransformTest, TranslateRotateAndLookAtRespectTheirSpace) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    SceneObject* child = SceneObject::Create("child", parent->transform());
    Transform* t = child->transform();
    t->SetLocalEulerAngles(Vector3(0, 180, 0));  // world: 270 about up, facing -x

    t->Translate(Vector3(0, 0, 1));  // own forward, in world units
    // The step is one world unit long although the parent is scaled by 2; passing it through that
    // scale would have given (-2, 0, 0).
    EXPECT_TRUE(Near(t->position(), Vector3(-1, 0, 0)));
    t->Translate(Vector3(0, 0, 1), Engine::Space::World);
    EXPECT_TRUE(Near(t->position(), Vector3(-1, 0, 1)));

    t->Rotate(Vector3(0, 0, 90));  // about its own forward axis
    // A turn about the object's own forward leaves forward alone. Before it the object's right
    // pointed along (0, 0, 1), and a quarter turn brings up to the opposite of that.
    EXPECT_TRUE(Near(t->forward(), Vector3(-1, 0, 0)));
    EXPECT_TRUE(Near(t->up(), Vector3(0, 0, -1)));
    t->Rotate(Vector3::up, 90, Engine::Space::World);
    EXPECT_TRUE(Near(t->forward(), Vector3(0, 0, 1)));
    t->Rotate(Vector3(90, 0, 0), Engine::Space::World);  // about the world's right, not the parent's
    // The parent's right is (0, 0, -1), parallel to the object's forward at this moment, so a turn
    // about it would have left forward at (0, 0, 1). Getting (0, -1, 0) shows that the world's
    // axis was used.
    EXPECT_TRUE(Near(t->forward(), Vector3(0, -1, 0)));
    EXPECT_TRUE(Near(t->up(), Vector3(-1, 0, 0)));

    // From (-1, 0, 1) the target lies at (5, 0, 0), so forward becomes +x. The roll from the
    // earlier turns is dropped, as up returns to the world's up, and the position is untouched.
    t->LookAt(Vector3(4, 0, 1));
    EXPECT_TRUE(Near(t->forward(), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(t->up(), Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(t->position(), Vector3(-1, 0, 1)));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalValues) {
    // One pair of parents and the local rotation and scale of an object moved from the first to
    // the second. The local position is the same for all rows.
    struct Case {
        const char* name;
        Trs from, to;
        Vector3 itemEuler, itemScale;
        bool exactScale;  // no shear arises: the whole world matrix survives
    };
    // The first row has uniform scales, and the second has no rotations, so a plain local scale
    // can make up for the change of parent. The third mixes both and leaves a shear that three
    // scale numbers cannot hold, so there only position and rotation are compared.
    const std::vector<Case> cases = {
        {"rotated, uniformly scaled parents",
         {{1, 2, 3}, {20, 30, 40}, {2, 2, 2}},
         {{-5, 4, 0}, {0, 70, -10}, {3, 3, 3}},
         {5, 10, 15},
         {1, 1, 1},
         true},
        {"non-uniformly scaled parents, no rotation",
         {{1, 2, 3}, {0, 0, 0}, {2, 1, 3}},
         {{2, 0, -1}, {0, 0, 0}, {0.5f, 4, 2}},
         {0, 0, 0},
         {1, 2, 3},
         true},
        {"rotated, non-uniformly scaled parents",
         {{1, 2, 3}, {20, 30, 40}, {2, 1, 0.5f}},
         {{0, 1, 0}, {30, -60, 10}, {1, 2, 0.5f}},
         {5, 10, 15},
         {1, 2, 3},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* from = SceneObject::Create("from");
        ApplyLocal(from->transform(), c.from);
        SceneObject* to = SceneObject::Create("to");
        ApplyLocal(to->transform(), c.to);
        SceneObject* item = SceneObject::Create("item", from->transform());
        ApplyLocal(item->transform(), {{1, -1, 2}, c.itemEuler, c.itemScale});
        Transform* t = item->transform();

        const Vector3 worldPosition = t->position();
        const Quaternion worldRotation = t->rotation();
        const Matrix4x4 worldMatrix = t->localToWorldMatrix();
        // The local values are solved anew for the new parent. In the unrotated row the item has
        // world scale (2 x 1, 1 x 2, 3 x 3) = (2, 2, 9), so below a parent scaled (0.5, 4, 2) its
        // local scale has to become (4, 0.5, 4.5).
        t->SetParent(to->transform(), true);
        EXPECT_EQ(t->parent(), to->transform());
        EXPECT_EQ(from->transform()->childCount(), 0);
        EXPECT_TRUE(Near(t->position(), worldPosition));
        EXPECT_TRUE(SameRotation(t->rotation(), worldRotation));
        if (c.exactScale) {
            EXPECT_TRUE(Near(t->localToWorldMatrix(), worldMatrix));
        }

        // To the scene root, world kept: local values are now world values.
        t->SetParent(nullptr, true);
        EXPECT_EQ(t->parent(), nullptr);
        EXPECT_TRUE(Near(t->localPosition(), worldPosition));
        EXPECT_TRUE(SameRotation(t->localRotation(), worldRotation));
        if (c.exactScale) {
            EXPECT_TRUE(Near(t->localToWorldMatrix(), worldMatrix));
        }

        // Keeping local values moves the object with its new parent.
        const Vector3 localPosition = t->localPosition();
        const Quaternion localRotation = t->localRotation();
        const Vector3 localScale = t->localScale();
        t->SetParent(to->transform(), false);
        EXPECT_TRUE(Near(t->localPosition(), localPosition));
        EXPECT_TRUE(SameRotation(t->localRotation(), localRotation));
        EXPECT_TRUE(Near(t->localScale(), localScale));
        // The item was a root just before, so its former world position is now read in the
        // parent's space and it jumps. In the unrotated row, (3, 1, 9) ends at (2 + 0.5 x 3, 4 x
        // 1, -1 + 2 x 9) = (3.5, 4, 17).
        EXPECT_TRUE(Near(t->position(), c.to.Apply(localPosition)));
        // Needs no exactScale condition: nothing is solved for when local values are kept, so the
        // plain product holds for sheared rows as well.
        EXPECT_TRUE(Near(t->localToWorldMatrix(), c.to.matrix() * Matrix4x4::TRS(localPosition, localRotation,
                                                                                   localScale)));
        // Detaching without keeping the world place reads the local values as world ones, so the
        // object returns to where it stood as a root.
        t->SetParent(nullptr, false);
        EXPECT_TRUE(Near(t->position(), localPosition));
        EXPECT_TRUE(SameRotation(t->rotation(), localRotation));
    }
}

// The list of scene roots and the child lists have to change together: an object leaving one
// container must appear in the other exactly once, at the end, while its scene stays the same.
TEST_F(TransformTest, ReparentingMovesOwnershipBetweenContainers) {
    Engine::Scene& scene = runtime.scenes().GetActiveScene();
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    SceneObject* c = SceneObject::Create("c", a->transform());
    EXPECT_THAT(scene.GetRootGameObjects(), ElementsAre(a, b));

    b->transform()->SetParent(a->transform());  // appended after c
    EXPECT_THAT(scene.GetRootGameObjects(), ElementsAre(a));
    ASSERT_EQ(a->transform()->childCount(), 2);
    EXPECT_EQ(a->transform()->GetChild(0), c->transform());
    EXPECT_EQ(a->transform()->GetChild(1), b->transform());
    EXPECT_EQ(b->transform()->root(), a->transform());
    EXPECT_EQ(b->scene(), &scene);

    c->transform()->SetParent(nullptr);  // back to the end of the scene's roots
    EXPECT_THAT(scene.GetRootGameObjects(), ElementsAre(a, c));
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(c->scene(), &scene);
    EXPECT_EQ(c->transform()->root(), c->transform());

    // Freeing a parent frees the subtree it owns.
    Engine::Ref<SceneObject> child(b);
    // At this point b is still a child of a, while c has left, so b goes and c survives. After
    // this call the raw pointers a and b dangle; the Ref reads null instead, which is why the
    // check goes through it.
    Engine::DestroyImmediate(a);
    EXPECT_EQ(child.Get(), nullptr);
    EXPECT_THAT(scene.GetRootGameObjects(), ElementsAre(c));
}

// The rows build on one another: each expected string is the order after the move above it, so
// inserting or removing a move changes the later ones.
TEST_F(TransformTest, SiblingOrder) {
    SceneObject* parent = SceneObject::Create("parent");
    Transform* p = parent->transform();
    std::vector<Transform*> kids;
    for (const char* name : {"a", "b", "c", "d"}) kids.push_back(SceneObject::Create(name, p)->transform());
    auto order = [&] {
        std::string out;
        for (int i = 0; i < p->childCount(); ++i) out += p->GetChild(i)->name();
        return out;
    };
    ASSERT_EQ(order(), "abcd");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kids[static_cast<std::size_t>(i)]->GetSiblingIndex(), i);

    kids[2]->SetSiblingIndex(0);
    EXPECT_EQ(order(), "cabd");
    kids[2]->SetSiblingIndex(2);
    EXPECT_EQ(order(), "abcd");
    // The index is the place after the child has been taken out: without a the order is bcd, and
    // place 3 is behind d. Counting before the removal would have given "bcad".
    kids[0]->SetSiblingIndex(3);
    EXPECT_EQ(order(), "bcda");
    kids[0]->SetSiblingIndex(-7);  // clamped
    EXPECT_EQ(order(), "abcd");
    kids[1]->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(order(), "acdb");
    kids[3]->SetAsFirstSibling();
    EXPECT_EQ(order(), "dacb");
    kids[3]->SetAsLastSibling();
    EXPECT_EQ(order(), "acbd");
    EXPECT_EQ(kids[3]->GetSiblingIndex(), 3);

    // Reading is strict where moving is lenient: SetSiblingIndex clamps an index out of range,
    // while GetChild throws for the first one past the end and for a negative one.
    EXPECT_THROW(p->GetChild(4), Engine::ArgumentError);
    EXPECT_THROW(p->GetChild(-1), Engine::ArgumentError);

    // Roots have an order in their scene too.
    SceneObject* other = SceneObject::Create("other");
    EXPECT_EQ(other->transform()->GetSiblingIndex(), 1);
    other->transform()->SetAsFirstSibling();
    EXPECT_THAT(runtime.scenes().GetActiveScene().GetRootGameObjects(), ElementsAre(other, parent));
}

// Destroying several siblings must leave neither holes nor wrong indices, neither for callbacks
// that look at the hierarchy midway nor for later edits.
TEST_F(TransformTest, DestroyingChildrenKeepsOrderIndicesAndWhatCallbacksSee) {
    NoFixedSteps();
    SceneObject* parent = SceneObject::Create("parent");
    Transform* p = parent->transform();
    auto order = [&] {
        std::string out;
        for (int i = 0; i < p->childCount(); ++i) out += p->GetChild(i)->name();
        return out;
    };
    std::vector<SceneObject*> kids;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        SceneObject* kid = SceneObject::Create(name, p);
        AddRecorder(kid, name);
        kids.push_back(kid);
    }
    // One frame runs and the journal is emptied, so the next Take() holds only what the
    // destruction records.
    runtime.Step(0.016f);
    Take();
    // Runs a given function from OnDestroy, so a test can look at the hierarchy at the moment an
    // object goes rather than after the frame.
    class Witness final : public Engine::Behaviour {
    public:
        explicit Witness(std::function<void()> f) : f_(std::move(f)) {}

    protected:
        void OnDestroy() override { f_(); }

    private:
        std::function<void()> f_;
    };
    // Each OnDestroy notes the siblings it sees: earlier victims of the frame are gone.
    // (Only while the test body runs: the survivors go when the runtime does.)
    std::vector<std::string> seen;
    // The flag is shared and copied into each callback because the surviving children are
    // destroyed after this body has returned. By then the captured references to seen and order
    // are dangling, and the flag, still alive in the callback's copy, keeps them from being used.
    auto watching = std::make_shared<bool>(true);
    for (SceneObject* kid : kids)
        kid->AddComponent<Witness>([&, watching] {
            if (*watching) seen.push_back(order());
        });

    // Destroy only marks the objects, and the next Step carries it out. The chosen order differs
    // from the sibling order, so the checks can tell which of the two decides the sequence of
    // callbacks.
    for (std::size_t i : {1u, 4u, 0u}) Engine::Destroy(kids[i]);  // b, e, a
    runtime.Step(0.016f);
    // The object being destroyed still sees itself among its siblings: b sees all six, e sees them
    // without b, and a sees them without b and e.
    EXPECT_THAT(seen, ElementsAre("abcdef", "acdef", "acdf"));
    const Journal destroyed = Take();
    std::vector<std::string> onDestroy;
    // The recorders may write other callbacks of the frame too; just the OnDestroy lines are kept,
    // in the order in which they came.
    for (const std::string& line : destroyed)
        if (line.ends_with(".OnDestroy")) onDestroy.push_back(line);
    EXPECT_THAT(onDestroy, ElementsAre("b.OnDestroy", "e.OnDestroy", "a.OnDestroy"));

    EXPECT_EQ(order(), "cdf");
    Engine::DestroyImmediate(kids[2]);  // a gap left open while the transform is replaced
    // Replacing the transform makes the old pointer stale, so p has to be assigned again. The
    // order lambda captured p by reference and follows the new value without a change.
    p = parent->UseRectTransform();
    EXPECT_EQ(order(), "df");
    kids[2] = SceneObject::Create("c", p);
    kids[2]->transform()->SetAsFirstSibling();
    // Compares position with index in both directions, since an index kept by a child could be
    // stale while the list itself reads correctly.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->GetChild(i)->GetSiblingIndex(), i);
    EXPECT_EQ(p->Find("d"), kids[3]->transform());

    // The hierarchy stays editable after the gaps: append, move, destroy the last one.
    SceneObject* g = SceneObject::Create("g", p);
    EXPECT_EQ(g->transform()->GetSiblingIndex(), 3);
    g->transform()->SetAsFirstSibling();
    EXPECT_EQ(order(), "gcdf");
    // Destroys the last child, f, and then the c created above, not the one destroyed earlier:
    // kids[2] was overwritten. From "gcdf" that leaves "gd".
    Engine::DestroyImmediate(kids[5]);
    Engine::DestroyImmediate(kids[2]);
    EXPECT_EQ(order(), "gd");
    EXPECT_EQ(kids[3]->transform()->GetSiblingIndex(), 1);
    kids[3]->transform()->SetParent(nullptr);
    EXPECT_EQ(order(), "g");
    EXPECT_EQ(g->transform()->GetSiblingIndex(), 0);
    *watching = false;
}

TEST_F(TransformTest, DestroyingRootsKeepsTheSceneOrderAndIndices) {
    NoFixedSteps();
    Engine::Scene& scene = runtime.scenes().GetActiveScene();
    // Later counts and indices are relative to this number, so the test does not depend on the
    // scene starting out empty.
    const int before = scene.rootCount();
    std::vector<SceneObject*> roots;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) roots.push_back(SceneObject::Create(name));
    auto order = [&] {
        std::string out;
        // Names of one letter mark the objects of this test, so other roots in the scene stay out
        // of the string as long as their names are longer or empty.
        for (SceneObject* r : scene.GetRootGameObjects())
            if (r->name().size() == 1) out += r->name();
        return out;
    };
    runtime.Step(0.016f);
    for (std::size_t i : {1u, 4u, 0u}) Engine::Destroy(roots[i]);  // b, e, a
    runtime.Step(0.016f);
    EXPECT_EQ(order(), "cdf");
    EXPECT_EQ(scene.rootCount(), before + 3);
    // Of the six roots c, d and f remain, placed behind the earlier ones, so f has the third place
    // after them, index before + 2.
    EXPECT_EQ(roots[5]->transform()->GetSiblingIndex(), before + 2);

    // Still editable after the gaps: append, move first, move to the persistent scene,
    // destroy at once, re-parent under another root and back.
    SceneObject* g = SceneObject::Create("g");
    EXPECT_EQ(g->transform()->GetSiblingIndex(), before + 3);
    Engine::DestroyImmediate(roots[3]);
    g->transform()->SetAsFirstSibling();
    EXPECT_EQ(order(), "gcf");
    // Moving c to the persistent scene takes it out of this scene's list without destroying it;
    // the gap has to close just as it does after a destruction.
    Engine::DontDestroyOnLoad(roots[2]);
    EXPECT_EQ(order(), "gf");
    EXPECT_EQ(roots[5]->transform()->GetSiblingIndex(), scene.rootCount() - 1);
    roots[5]->UseRectTransform();  // the new transform keeps the place
    // Leaving the roots for a parent and coming back puts f at the end again. The two roots
    // counted at the end, beyond the earlier ones, are g and f.
    roots[5]->transform()->SetParent(g->transform());
    EXPECT_EQ(order(), "g");
    roots[5]->transform()->SetParent(nullptr);
    EXPECT_EQ(order(), "gf");
    EXPECT_EQ(scene.rootCount(), before + 2);
}

// The tree has two children named "a": the first holds b and below it c, the second holds x. This
// tells apart following the first match and trying all matches.
TEST_F(TransformTest, FindWalksPathsOfChildNames) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root->transform());
    SceneObject* b = SceneObject::Create("b", a->transform());
    SceneObject* c = SceneObject::Create("c", b->transform());
    SceneObject* a2 = SceneObject::Create("a", root->transform());
    SceneObject::Create("x", a2->transform());
    Transform* r = root->transform();

    EXPECT_EQ(r->Find("a"), a->transform());  // first in sibling order
    EXPECT_EQ(r->Find("a/b"), b->transform());
    EXPECT_EQ(r->Find("a/b/c"), c->transform());
    EXPECT_EQ(a->transform()->Find("b/c"), c->transform());
    EXPECT_EQ(r->Find("b"), nullptr) << "a plain name is a direct child only";
    EXPECT_EQ(r->Find("a/x"), nullptr) << "the path follows the first 'a'";
    EXPECT_EQ(r->Find("a/missing"), nullptr);
    EXPECT_EQ(r->Find("root"), nullptr);
    EXPECT_EQ(r->Find(""), nullptr);

    // Inactive children are still found; ones being destroyed are not.
    b->SetActive(false);
    EXPECT_EQ(r->Find("a/b"), b->transform());
    Engine::Destroy(a);
    // Destroy has been called but no frame has run, so the first "a" still exists in memory; Find
    // already skips it and reaches the second one, which also makes "a/x" resolve.
    EXPECT_EQ(r->Find("a"), a2->transform());
    EXPECT_NE(r->Find("a/x"), nullptr);
}

TEST_F(TransformTest, IsChildOfAndCycleRefusal) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* mid = SceneObject::Create("mid", root->transform());
    SceneObject* leaf = SceneObject::Create("leaf", mid->transform());
    SceneObject* other = SceneObject::Create("other");
    Transform* r = root->transform();
    Transform* m = mid->transform();
    Transform* l = leaf->transform();

    // A transform counts as a child of itself. The cycle refusal has to cover that case too, as
    // setting m under m below shows.
    EXPECT_TRUE(l->IsChildOf(l));
    EXPECT_TRUE(l->IsChildOf(m));
    EXPECT_TRUE(l->IsChildOf(r));
    EXPECT_FALSE(r->IsChildOf(l));
    EXPECT_FALSE(l->IsChildOf(other->transform()));
    EXPECT_FALSE(l->IsChildOf(nullptr));

    // A position other than the default makes it visible later if a refused move had altered the
    // local values.
    m->SetLocalPosition(Vector3(1, 2, 3));
    // Both ways of re-parenting have to refuse, and before any link changes: the checks after the
    // loop expect the hierarchy as it was, which the second round relies on as well.
    for (bool stays : {true, false}) {
        EXPECT_THROW(r->SetParent(l, stays), Engine::ArgumentError);
        EXPECT_THROW(r->SetParent(m, stays), Engine::ArgumentError);
        EXPECT_THROW(m->SetParent(m, stays), Engine::ArgumentError);
    }
    // Nothing moved.
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(m->parent(), r);
    EXPECT_EQ(l->parent(), m);
    EXPECT_EQ(r->childCount(), 1);
    EXPECT_TRUE(Near(m->localPosition(), Vector3(1, 2, 3)));
    EXPECT_THAT(runtime.scenes().GetActiveScene().GetRootGameObjects(), ElementsAre(root, other));

    // Moving a subtree up out of itself is fine.
    l->SetParent(r);
    // Legal only because l was moved up first. While l was still below m, the same call would have
    // closed a cycle and thrown.
    m->SetParent(l);
    EXPECT_EQ(m->parent(), l);
    EXPECT_EQ(l->parent(), r);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsReparenting) {
    SceneObject* hidden = SceneObject::Create("hidden");
    hidden->SetActive(false);
    SceneObject* item = SceneObject::Create("item");
    SceneObject* inner = SceneObject::Create("inner", item->transform());
    AddRecorder(inner, "inner");
    runtime.Step(1.0f / 60.0f);
    Take();

    // The callback is due within SetParent itself: the journal is read before the next frame, and
    // that frame then has to add nothing. The object's own flag stays on and only the effective
    // state changes.
    item->transform()->SetParent(hidden->transform(), false);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_FALSE(item->activeInHierarchy());
    EXPECT_FALSE(inner->activeInHierarchy());
    EXPECT_THAT(Take(), ElementsAre("inner.OnDisable"));
    runtime.Step(1.0f / 60.0f);
    EXPECT_THAT(Take(), IsEmpty());

    item->transform()->SetParent(nullptr, true);
    EXPECT_TRUE(item->activeInHierarchy());
    EXPECT_TRUE(inner->activeInHierarchy());
    // Coming back raises OnEnable alone; one-time start-up callbacks must not be repeated.
    EXPECT_THAT(Take(), ElementsAre("inner.OnEnable"));

    // An inactive object stays inactive under an active parent.
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    off->transform()->SetParent(item->transform());
    EXPECT_FALSE(off->activeInHierarchy());
    // By now item is a root again, so born is the child here that shows the effect of switching
    // hidden on.
    SceneObject* born = SceneObject::Create("born", hidden->transform());
    EXPECT_FALSE(born->activeInHierarchy());
    hidden->SetActive(true);
    EXPECT_TRUE(born->activeInHierarchy());
}

// A new child starts with neutral local values and so appears where its parent is. Were the world
// place kept instead, the child would sit at the scene's origin with a local position that undoes
// the parent.
TEST_F(TransformTest, CreateUnderAParentStartsAtItsOrigin) {
    SceneObject* parent = SceneObject::Create("parent");
    ApplyLocal(parent->transform(), {{4, 5, 6}, {10, 20, 30}, {2, 3, 4}});
    SceneObject* child = SceneObject::Create("child", parent->transform());
    EXPECT_TRUE(Near(child->transform()->localPosition(), Vector3::zero));
    EXPECT_TRUE(SameRotation(child->transform()->localRotation(), Quaternion::identity));
    EXPECT_TRUE(Near(child->transform()->localScale(), Vector3::one));
    EXPECT_TRUE(Near(child->transform()->position(), Vector3(4, 5, 6)));
    EXPECT_TRUE(SameRotation(child->transform()->rotation(), Quaternion::Euler(10, 20, 30)));
}

// ---- RectTransform ---------------------------------------------------------------------------

/// A root canvas of 800 x 600 with its pivot off-centre, so that its rectangle's minimum
/// corner (-200, -450) is not simply minus half the size.
RectTransform* MakeCanvas() {
    RectTransform* canvas = SceneObject::Create("canvas", SceneObject::TransformKind::Rect)->rectTransform();
    canvas->SetSizeDelta(Vector2(800, 600));
    // The corner is minus pivot times size: -0.25 x 800 = -200 and -0.75 x 600 = -450. The
    // opposite corner is then at (600, 150).
    canvas->SetPivot(Vector2(0.25f, 0.75f));
    return canvas;
}

// Anchors and pivot stay at their defaults, the centre; tests that set just size and position rely
// on this.
RectTransform* MakeRect(const char* name, Transform* parent) {
    return SceneObject::Create(name, parent, SceneObject::TransformKind::Rect)->rectTransform();
}

Vector2 Xy(const Vector3& v) { return {v.x, v.y}; }

TEST_F(RectTransformTest, PlainObjectsHaveNoRectTransform) {
    EXPECT_EQ(SceneObject::Create("plain")->rectTransform(), nullptr);
    SceneObject* ui = SceneObject::Create("ui", SceneObject::TransformKind::Rect);
    ASSERT_NE(ui->rectTransform(), nullptr);
    // The rectangle transform replaces the plain one rather than joining it: one object, reached
    // through three getters.
    EXPECT_EQ(ui->transform(), ui->rectTransform());
    EXPECT_EQ(ui->GetComponent<RectTransform>(), ui->rectTransform());
}

TEST_F(RectTransformTest, LayoutTable) {
    // Size is sizeDelta plus the anchor span times the parent size, and the pivot sits at
    // anchoredPosition from the matching point between the anchors. For the partial anchors: width
    // 10 + 0.5 x 800 = 410, height -20 + 0.3 x 600 = 160, x = -200 + 0.25 x 800 + 3 = 3, y = -450
    // + 0.4 x 600 + 4 = -206.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect rect;                  // expected, in the child's own space
        Vector2 localPosition;      // expected, in the canvas's space
    };
    // Canvas rectangle: x -200..600, y -450..150 (800 x 600).
    const std::vector<Case> cases = {
        {"centre anchors, centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
         {-50, -25, 100, 50}, {210, -130}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 7}, {40, 30}, {0, 0, 40, 30}, {-195, -443}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {60, 80}, {-60, -80, 60, 80}, {590, 130}},
        {"top-left corner, centre pivot", {0, 1}, {0, 1}, {0.5f, 0.5f}, {30, -30}, {60, 20}, {-30, -10, 60, 20},
         {-170, 120}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-400, -300, 800, 600}, {200, -150}},
        {"stretch with insets, off-centre pivot", {0, 0}, {1, 1}, {0.2f, 0.6f}, {4, -6}, {-20, -40},
         {-156, -336, 780, 560}, {-36, -96}},
        {"horizontal stretch along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-50, 40}, {-375, -40, 750, 40},
         {200, 140}},
        {"partial anchors", {0.25f, 0.1f}, {0.75f, 0.4f}, {0, 1}, {3, 4}, {10, -20}, {0, -160, 410, 160}, {3, -206}},
    };
    RectTransform* canvas = MakeCanvas();
    ASSERT_TRUE(Near(canvas->rect(), Rect(-200, -450, 800, 600)));
    const Rect parent = canvas->rect();
    const Vector2 parentSize(parent.width, parent.height);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = MakeRect(c.name, canvas);
        r->SetAnchorMin(c.anchorMin);
        r->SetAnchorMax(c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        r->SetAnchoredPosition(c.anchoredPosition);

        EXPECT_TRUE(Near(r->parentRect(), parent));
        EXPECT_TRUE(Near(r->rect(), c.rect));
        // With the off-centre pivot (0.2, 0.6) on full stretch, the reference point is (-200 + 0.2
        // x 800, -450 + 0.6 x 600) = (-40, -90); adding (4, -6) gives (-36, -96).
        EXPECT_TRUE(Near(Xy(r->localPosition()), c.localPosition));
        EXPECT_TRUE(Near(r->position(), canvas->TransformPoint(r->localPosition())));

        // Offsets are the distances of the rectangle's edges from its anchors.
        const Vector2 minEdge = Xy(r->localPosition()) + r->rect().min();
        const Vector2 maxEdge = Xy(r->localPosition()) + r->rect().max();
        EXPECT_TRUE(Near(minEdge, parent.min() + c.anchorMin * parentSize + r->offsetMin()));
        EXPECT_TRUE(Near(maxEdge, parent.min() + c.anchorMax * parentSize + r->offsetMax()));
        // The pivot splits sizeDelta between the two sides. For the top-right row, offsetMin is
        // (-10, -20) - (60, 80) = (-70, -100), and offsetMax is the anchored position itself
        // because the pivot lies in that corner.
        EXPECT_TRUE(Near(r->offsetMin(), c.anchoredPosition - c.sizeDelta * c.pivot));
        EXPECT_TRUE(Near(r->offsetMax(), c.anchoredPosition + c.sizeDelta * (Vector2(1, 1) - c.pivot)));

        // Writing the local position back gives the anchored position again.
        const Vector3 local = r->localPosition();
        // Cleared first, so the value read back below can only come from writing the local
        // position. The z of 3 has no place in the anchored layout and has to be kept beside it.
        r->SetAnchoredPosition(Vector2(0, 0));
        r->SetLocalPosition(Vector3(local.x, local.y, 3));
        EXPECT_TRUE(Near(r->anchoredPosition(), c.anchoredPosition));
        EXPECT_FLOAT_EQ(r->localPosition().z, 3);

        // The pivot is where the object sits: world corners surround it as rect() says.
        const auto corners = r->GetWorldCorners();
        const Vector3 pivotWorld = r->position();
        // Plain addition is enough because the canvas is neither rotated nor scaled. Corners 0 and
        // 2 are opposite ones, bottom-left and top-right, so together they fix the rectangle.
        EXPECT_TRUE(Near(corners[0], pivotWorld + Vector3(c.rect.xMin(), c.rect.yMin(), 0)));
        EXPECT_TRUE(Near(corners[2], pivotWorld + Vector3(c.rect.xMax(), c.rect.yMax(), 0)));
    }
}

// A size is derived from the parent's rectangle, which is itself derived one level up, so a change
// of the canvas has to reach the grandchild without a setter being called on either descendant.
TEST_F(RectTransformTest, SizeFollowsTheParentThroughNestedStretching) {
    RectTransform* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("panel", canvas);
    panel->SetAnchorMin(Vector2(0, 0));
    panel->SetAnchorMax(Vector2(1, 1));
    panel->SetSizeDelta(Vector2(-100, -200));
    RectTransform* half = MakeRect("half", panel);
    half->SetAnchorMin(Vector2(0, 0));
    half->SetAnchorMax(Vector2(0.5f, 1));
    half->SetSizeDelta(Vector2(0, 0));
    half->SetPivot(Vector2(0, 0));

    // The panel is 800 - 100 by 600 - 200, centred on its pivot. Half of its width is 350, and
    // half's pivot lies in its own bottom-left corner, so it sits at the panel's minimum corner.
    EXPECT_TRUE(Near(panel->rect(), Rect(-350, -200, 700, 400)));
    EXPECT_TRUE(Near(half->rect(), Rect(0, 0, 350, 400)));
    EXPECT_TRUE(Near(Xy(half->localPosition()), Vector2(-350, -200)));

    // Resizing the canvas re-lays out every stretched descendant; anchored values stay.
    canvas->SetSizeDelta(Vector2(1000, 800));
    EXPECT_TRUE(Near(panel->rect(), Rect(-450, -300, 900, 600)));
    EXPECT_TRUE(Near(half->rect(), Rect(0, 0, 450, 600)));
    EXPECT_TRUE(Near(Xy(half->localPosition()), Vector2(-450, -300)));
    EXPECT_TRUE(Near(panel->anchoredPosition(), Vector2(0, 0)));

    // Under a plain Transform the parent rectangle is a zero-size one at its origin.
    SceneObject* plain = SceneObject::Create("plain");
    RectTransform* loose = MakeRect("loose", plain->transform());
    loose->SetAnchorMin(Vector2(0, 0));
    loose->SetAnchorMax(Vector2(1, 1));
    loose->SetSizeDelta(Vector2(30, 40));
    loose->SetAnchoredPosition(Vector2(5, 6));
    // Stretching over a parent of size zero adds nothing, so the size is sizeDelta alone: 30 x 40
    // around the central pivot gives a minimum corner of (-15, -20).
    EXPECT_TRUE(Near(loose->parentRect(), Rect(0, 0, 0, 0)));
    EXPECT_TRUE(Near(loose->rect(), Rect(-15, -20, 30, 40)));
    EXPECT_TRUE(Near(Xy(loose->localPosition()), Vector2(5, 6)));
}

TEST_F(RectTransformTest, OffsetSettersMoveOneEdgeOnly) {
    RectTransform* canvas = MakeCanvas();
    const Rect parent = canvas->rect();
    // An edge setter has to change size and position together, in a ratio set by the pivot. A
    // central pivot alone would not show the two shares swapped, hence the uneven one and the one
    // in a corner.
    for (const Vector2 pivot : {Vector2(0.5f, 0.5f), Vector2(0.3f, 0.8f), Vector2(1, 0)}) {
        SCOPED_TRACE("pivot " + pivot.ToString());
        RectTransform* r = MakeRect("r", canvas);
        r->SetAnchorMin(Vector2(0, 0));
        r->SetAnchorMax(Vector2(1, 1));
        r->SetPivot(pivot);
        r->SetSizeDelta(Vector2(0, 0));

        // Moving the near edge by (10, 20) makes sizeDelta (-10, -20) and shifts the anchored
        // position by that step times (1 - pivot): for pivot (0.3, 0.8) it becomes (7, 4), and the
        // far offset stays 7 - 10 x 0.7 = 0 and 4 - 20 x 0.2 = 0.
        r->SetOffsetMin(Vector2(10, 20));
        EXPECT_TRUE(Near(r->offsetMin(), Vector2(10, 20)));
        EXPECT_TRUE(Near(r->offsetMax(), Vector2(0, 0))) << "the far edge must stay";
        r->SetOffsetMax(Vector2(-30, -40));
        EXPECT_TRUE(Near(r->offsetMax(), Vector2(-30, -40)));
        EXPECT_TRUE(Near(r->offsetMin(), Vector2(10, 20))) << "the near edge must stay";

        // sizeDelta is offsetMax minus offsetMin: (-30 - 10, -40 - 20). Added to the stretched 800
        // x 600, that leaves 760 x 540 whatever the pivot.
        EXPECT_TRUE(Near(r->sizeDelta(), Vector2(-40, -60)));
        EXPECT_TRUE(Near(r->rect().size(), Vector2(760, 540)));
        const Vector2 minEdge = Xy(r->localPosition()) + r->rect().min();
        const Vector2 maxEdge = Xy(r->localPosition()) + r->rect().max();
        EXPECT_TRUE(Near(minEdge, parent.min() + Vector2(10, 20)));
        EXPECT_TRUE(Near(maxEdge, parent.max() - Vector2(30, 40)));

        // On point anchors offsets are the edges relative to that point.
        r->SetAnchorMin(Vector2(0.5f, 0.5f));
        r->SetAnchorMax(Vector2(0.5f, 0.5f));
        r->SetOffsetMin(Vector2(-5, -6));
        r->SetOffsetMax(Vector2(15, 26));
        // With both anchors in one point the parent adds no size, so the offsets alone give 15 + 5
        // by 26 + 6. The canvas's centre is (200, -150), which puts the minimum corner at (195,
        // -156).
        EXPECT_TRUE(Near(r->rect().size(), Vector2(20, 32)));
        EXPECT_TRUE(Near(Xy(r->localPosition()) + r->rect().min(), parent.center() + Vector2(-5, -6)));
    }
}

// Anchors are apart on x and together on y, so the two axes show both cases: a size from which the
// parent's share has to be subtracted, and one that goes into sizeDelta as it is.
TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsKeepsThePivotInPlace) {
    RectTransform* canvas = MakeCanvas();
    RectTransform* r = MakeRect("r", canvas);
    r->SetAnchorMin(Vector2(0.2f, 0.5f));
    r->SetAnchorMax(Vector2(0.6f, 0.5f));
    r->SetPivot(Vector2(0.25f, 0.5f));
    r->SetSizeDelta(Vector2(10, 10));
    r->SetAnchoredPosition(Vector2(7, 8));
    const Vector3 before = r->localPosition();

    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    // The width grows around the pivot, a quarter of it to the left: the rectangle went from
    // -82.5..247.5 (330 wide) to -125..375, with the pivot in the same place.
    EXPECT_TRUE(Near(r->rect(), Rect(-125, -5, 500, 10)));
    EXPECT_TRUE(Near(r->sizeDelta(), Vector2(180, 10)));  // 500 - 0.4 x 800
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 70);
    EXPECT_TRUE(Near(r->rect(), Rect(-125, -35, 500, 70)));
    EXPECT_TRUE(Near(r->sizeDelta(), Vector2(180, 70)));
    EXPECT_TRUE(Near(r->localPosition(), before));
    EXPECT_TRUE(Near(r->anchoredPosition(), Vector2(7, 8)));
}

TEST_F(RectTransformTest, InsetAndSizeFromEachParentEdge) {
    using Edge = RectTransform::Edge;
    struct Case {
        Edge edge;
        const char* name;
    };
    RectTransform* canvas = MakeCanvas();
    const Rect parent = canvas->rect();
    const float inset = 15;
    const float size = 120;
    for (const Case& c : {Case{Edge::Left, "left"}, Case{Edge::Right, "right"}, Case{Edge::Top, "top"},
                          Case{Edge::Bottom, "bottom"}}) {
        SCOPED_TRACE(c.name);
        RectTransform* r = MakeRect(c.name, canvas);
        r->SetAnchorMin(Vector2(0.1f, 0.2f));
        r->SetAnchorMax(Vector2(0.9f, 0.8f));
        r->SetPivot(Vector2(0.3f, 0.7f));
        r->SetSizeDelta(Vector2(-10, -20));
        r->SetAnchoredPosition(Vector2(3, 4));
        // Edges are taken in the parent's space, local position plus rectangle, because rect()
        // alone is relative to the pivot and would not show a shift.
        const Vector2 minBefore = Xy(r->localPosition()) + r->rect().min();
        const Vector2 maxBefore = Xy(r->localPosition()) + r->rect().max();

        // On the axis of the chosen edge both anchors move to that edge; the other axis keeps its
        // stretch. For the left edge the span is -200 + 15 = -185 to -65, for the right 465 to
        // 585, for the top 15 to 135 and for the bottom -435 to -315.
        r->SetInsetAndSizeFromParentEdge(c.edge, inset, size);
        const Vector2 minEdge = Xy(r->localPosition()) + r->rect().min();
        const Vector2 maxEdge = Xy(r->localPosition()) + r->rect().max();
        const bool horizontal = c.edge == Edge::Left || c.edge == Edge::Right;
        if (horizontal) {
            EXPECT_NEAR(maxEdge.x - minEdge.x, size, 1e-3f);
            EXPECT_NEAR(c.edge == Edge::Left ? minEdge.x - parent.xMin() : parent.xMax() - maxEdge.x, inset, 1e-3f);
            // Both anchors have to meet at the edge: were they still apart, the parent's width
            // would go on adding to the fixed size.
            EXPECT_FLOAT_EQ(r->anchorMin().x, c.edge == Edge::Left ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(r->anchorMax().x, r->anchorMin().x);
            // The other axis is untouched.
            EXPECT_NEAR(minEdge.y, minBefore.y, 1e-3f);
            EXPECT_NEAR(maxEdge.y, maxBefore.y, 1e-3f);
        } else {
            EXPECT_NEAR(maxEdge.y - minEdge.y, size, 1e-3f);
            EXPECT_NEAR(c.edge == Edge::Bottom ? minEdge.y - parent.yMin() : parent.yMax() - maxEdge.y, inset, 1e-3f);
            EXPECT_FLOAT_EQ(r->anchorMin().y, c.edge == Edge::Bottom ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(r->anchorMax().y, r->anchorMin().y);
            EXPECT_NEAR(minEdge.x, minBefore.x, 1e-3f);
            EXPECT_NEAR(maxEdge.x, maxBefore.x, 1e-3f);
        }
    }
}

// A local corner is scaled, then turned, then moved. Bottom-left (10, 20) is scaled to (20, 10)
// and lands on (120, 60) without a turn; turned, it becomes (-10, 20) and lands on (90, 70).
// Turning before scaling would give other corners, as the scale differs per axis.
TEST_F(RectTransformTest, WorldCornersUnderAMovedScaledParent) {
    struct Case {
        const char* name;
        Vector3 parentEuler;
        std::array<Vector3, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    };
    // Child corners in the canvas's space: (10, 20) .. (50, 50); canvas scale (2, 0.5, 1)
    // and position (100, 50, 10). A 90 degree turn about forward maps (x, y) to (-y, x).
    const std::vector<Case> cases = {
        {"not rotated", {0, 0, 0}, {{{120, 60, 10}, {120, 75, 10}, {200, 75, 10}, {200, 60, 10}}}},
        {"turned about forward", {0, 0, 90}, {{{90, 70, 10}, {75, 70, 10}, {75, 150, 10}, {90, 150, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* canvas = SceneObject::Create("canvas", SceneObject::TransformKind::Rect)->rectTransform();
        canvas->SetSizeDelta(Vector2(800, 600));
        canvas->SetLocalPosition(Vector3(100, 50, 10));
        canvas->SetLocalScale(Vector3(2, 0.5f, 1));
        canvas->SetLocalEulerAngles(c.parentEuler);
        // Relies on the default centre anchors and on the canvas's default central pivot, which
        // put the anchor point at the canvas's own origin, so (10, 20) is the corner's place in
        // canvas space.
        RectTransform* r = MakeRect("r", canvas);
        r->SetPivot(Vector2(0, 0));
        r->SetSizeDelta(Vector2(40, 30));
        r->SetAnchoredPosition(Vector2(10, 20));

        EXPECT_THAT(r->GetLocalCorners(),
                    ElementsAre(Vector3(0, 0, 0), Vector3(0, 30, 0), Vector3(40, 30, 0), Vector3(40, 0, 0)));
        const auto world = r->GetWorldCorners();
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("corner " + std::to_string(i));
            EXPECT_TRUE(Near(world[i], c.corners[i]));
        }
    }
}

TEST_F(RectTransformTest, ReparentingKeepsAnchoredLayoutOrWorldPosition) {
    RectTransform* canvas = MakeCanvas();
    RectTransform* small = MakeRect("small", canvas);
    small->SetSizeDelta(Vector2(200, 100));
    small->SetAnchoredPosition(Vector2(50, 60));
    small->SetLocalScale(Vector3(2, 2, 1));
    RectTransform* item = MakeRect("item", canvas);
    // Anchored to the parent's bottom-right corner, so parents of different size give different
    // anchor points and a wrong choice of parent rectangle shows.
    item->SetAnchorMin(Vector2(1, 0));
    item->SetAnchorMax(Vector2(1, 0));
    item->SetPivot(Vector2(1, 0));
    item->SetSizeDelta(Vector2(20, 10));
    item->SetAnchoredPosition(Vector2(-5, 5));

    // World kept: the anchored position is solved for the new parent rectangle.
    const Vector3 world = item->position();
    // small has its centre at (250, -90) and scale 2, and item stands at (595, -445), so its local
    // position becomes (172.5, -177.5). Measured from small's bottom-right corner (100, -50), the
    // anchored position is (72.5, -127.5).
    item->SetParent(small, true);
    EXPECT_TRUE(Near(item->position(), world));
    EXPECT_TRUE(Near(item->localScale(), Vector3(0.5f, 0.5f, 1)));
    const auto corners = item->GetWorldCorners();
    // The size in world units is kept by the halved scale, not by changing sizeDelta: 20 x 0.5 x 2
    // and 10 x 0.5 x 2.
    EXPECT_TRUE(Near(corners[2] - corners[0], Vector3(20, 10, 0)));

    // Local layout kept: same distance from the new parent's bottom-right corner.
    item->SetParent(canvas, true);
    item->SetLocalScale(Vector3(1, 1, 1));
    item->SetAnchoredPosition(Vector2(-5, 5));
    item->SetParent(small, false);
    EXPECT_TRUE(Near(item->anchoredPosition(), Vector2(-5, 5)));
    const Rect pr = small->rect();
    // small's rectangle is -100..100 by -50..50, so the expected local position is (95, -45): the
    // anchored values are the same, but the object has moved in the world.
    EXPECT_TRUE(Near(Xy(item->localPosition()), Vector2(pr.xMax() - 5, pr.yMin() + 5)));
}

// World matrices are kept between reads: after any change to the chain above, a warm
// grandchild must read the same world values as the product of the local values computed
// afresh (and its inverse must follow).
TEST_F(TransformTest, KeptWorldMatricesFollowEveryChangeAbove) {
    // Four plain pointers for this test; the name hides the three-level Chain declared further up.
    struct Chain {
        Transform* top;
        Transform* middle;
        Transform* leaf;
        Transform* other;
    };
    // Each row makes one change through a different setter, so a setter that forgets to mark the
    // levels below as out of date fails under its own name.
    const struct {
        const char* what;
        std::function<void(const Chain&)> change;
    } rows[] = {
        {"top moved", [](const Chain& c) { c.top->SetLocalPosition(Vector3(5, -2, 1)); }},
        {"top rotated", [](const Chain& c) { c.top->SetLocalRotation(Quaternion::Euler(10, 20, 30)); }},
        {"top scaled", [](const Chain& c) { c.top->SetLocalScale(Vector3(2, 0.5f, 3)); }},
        {"middle turned by euler angles", [](const Chain& c) { c.middle->SetLocalEulerAngles(Vector3(0, 0, 45)); }},
        {"middle placed in the world", [](const Chain& c) { c.middle->SetPosition(Vector3(7, 7, 7)); }},
        {"middle translated", [](const Chain& c) { c.middle->Translate(Vector3(1, 2, 3)); }},
        {"middle rotated in the world",
         [](const Chain& c) { c.middle->Rotate(Vector3(0, 90, 0), Engine::Space::World); }},
        {"middle looks at a point", [](const Chain& c) { c.middle->LookAt(Vector3(-4, 3, 9)); }},
        {"middle re-parented keeping local values", [](const Chain& c) { c.middle->SetParent(c.other, false); }},
        {"middle re-parented keeping its world place", [](const Chain& c) { c.middle->SetParent(c.other, true); }},
        {"middle made a root", [](const Chain& c) { c.middle->SetParent(nullptr, false); }},
        {"leaf moved under another", [](const Chain& c) { c.leaf->SetParent(c.other, false); }},
    };
    // Fresh objects for each row, so no change carries over and a failing row does not affect the
    // next.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Chain c{SceneObject::Create("top")->transform(), nullptr, nullptr, SceneObject::Create("other")->transform()};
        c.middle = SceneObject::Create("middle", c.top)->transform();
        c.leaf = SceneObject::Create("leaf", c.middle)->transform();
        // The other parent is moved and scaled, so moving an object under it while keeping local
        // values gives a world matrix unlike the one before.
        c.other->SetLocalPosition(Vector3(-3, 4, 0));
        c.other->SetLocalScale(Vector3(1, 2, 1));
        c.top->SetLocalPosition(Vector3(1, 2, 3));
        c.middle->SetLocalRotation(Quaternion::Euler(0, 0, 30));
        c.leaf->SetLocalPosition(Vector3(4, 0, 0));
        (void)c.leaf->localToWorldMatrix();  // warm every level
        (void)c.leaf->worldToLocalMatrix();
        // The change comes after both matrices have been read. Read for the first time afterwards,
        // they would simply be computed then and a stale copy could not show.
        row.change(c);
        Matrix4x4 expected = Matrix4x4::identity;
        std::vector<const Transform*> chain;
        // The parents are walked after the change, because several rows alter them, and each is
        // put in front so that the product runs from root to leaf. When middle is made a root, the
        // chain has two levels.
        for (const Transform* t = c.leaf; t != nullptr; t = t->parent()) chain.insert(chain.begin(), t);
        for (const Transform* t : chain)
            expected = expected * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        EXPECT_TRUE(Near(c.leaf->localToWorldMatrix(), expected));
        // In the last row the leaf's (4, 0, 0), placed under a parent at (-3, 4, 0) scaled (1, 2,
        // 1), has to read as (1, 4, 0) in the world.
        EXPECT_TRUE(Near(c.leaf->position(), expected.MultiplyPoint3x4(Vector3(0, 0, 0))));
        // Sends a known local point out with the expected matrix and back with the kept inverse,
        // so an inverse left over from before the change fails even if the forward matrix was
        // renewed.
        EXPECT_TRUE(Near(c.leaf->InverseTransformPoint(expected.MultiplyPoint3x4(Vector3(1, 2, 3))), Vector3(1, 2, 3)));
    }
}

}  // namespace
}  // namespace EngineTest
