// Component look-up by type: bases, derived classes, interfaces and the Transform kinds
// give what dynamic_cast gives, on the first look-up of a class and on later ones (which
// are answered from the per-type table), and components being destroyed are skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/RectTransform.h"

namespace EngineTest {
namespace {

using Engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Marked {
public:
    virtual ~Marked() = default;
};
class Base : public Engine::Behaviour {};
class Derived : public Base, public Marked {};
class Other : public Engine::Behaviour {};

using ComponentLookupTest = RuntimeTest;

TEST_F(ComponentLookupTest, TypesResolveAsDynamicCastWouldOnEveryLookup) {
    SceneObject* plain = SceneObject::Create("plain");
    auto* other = plain->AddComponent<Other>();
    auto* derived = plain->AddComponent<Derived>();
    auto* base = plain->AddComponent<Base>();
    SceneObject* rect = SceneObject::Create("rect", plain->transform(), SceneObject::TransformKind::Rect);
    auto* rectBase = rect->AddComponent<Base>();

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first look-up" : "from the table");
        EXPECT_EQ(plain->GetComponent<Base>(), derived);  // the first that is one, derived included
        EXPECT_THAT(plain->GetComponents<Base>(), ElementsAre(derived, base));
        EXPECT_EQ(plain->GetComponent<Derived>(), derived);
        EXPECT_EQ(plain->GetComponent<Marked>(), static_cast<Marked*>(derived));
        EXPECT_EQ(plain->GetComponent<Engine::Behaviour>(), other);
        EXPECT_EQ(plain->GetComponent<Engine::Component>(), plain->transform());
        EXPECT_EQ(plain->GetComponent<Engine::Transform>(), plain->transform());
        EXPECT_EQ(plain->GetComponent<Engine::RectTransform>(), nullptr);
        EXPECT_EQ(rect->GetComponent<Engine::RectTransform>(), rect->rectTransform());
        EXPECT_EQ(rect->GetComponent<Engine::Transform>(), rect->transform());
        EXPECT_EQ(rect->GetComponent<Derived>(), nullptr);
        EXPECT_EQ(rect->GetComponentInParent<Derived>(), derived);
        EXPECT_EQ(plain->GetComponentInChildren<Engine::RectTransform>(), rect->rectTransform());
        EXPECT_THAT(plain->GetComponentsInChildren<Base>(), ElementsAre(derived, base, rectBase));
    }

    Engine::Destroy(derived);  // requested: no longer found, though still in memory
    EXPECT_EQ(plain->GetComponent<Base>(), base);
    EXPECT_EQ(plain->GetComponent<Marked>(), nullptr);
    runtime.Step(0.016f);
    EXPECT_THAT(plain->GetComponents<Derived>(), IsEmpty());
}

}  // namespace
}  // namespace EngineTest
