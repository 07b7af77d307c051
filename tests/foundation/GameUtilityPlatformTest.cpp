/*
 * Checks the GameUtility helpers that depend on a running engine: platform and network queries,
 * child search, asset paths and pointer tests. Each test first creates an Engine::Runtime, with a
 * device profile where one matters, and then calls GameUtility without passing that runtime, so it
 * must exist before the call and stay alive during it. Scene objects and a fake UI layer supply
 * the remaining input.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Input.h"
#include "foundation/GameUtility.h"

namespace {

using Engine::DeviceProfile;
using Engine::SceneObject;

// Builds runtime options for one simulated device; an omitted package folder stays empty.
Engine::RuntimeOptions WithDevice(DeviceProfile profile, std::string package = {}) {
    Engine::RuntimeOptions o;
    o.device = std::make_shared<DeviceProfile>(std::move(profile));
    o.packageFolder = std::move(package);
    return o;
}

TEST(GameUtilityPlatformTest, PlatformQueriesFollowTheDeviceProfile) {
    struct Case {
        const char* device;
        const char* platform;
        bool mobile;
        int internet;
    };
    const Case cases[] = {
        {"android-phone", "Android", true, 2},
        {"iphone", "IOS", true, 2},
        {"desktop", "Windows", false, 2},
        {"offline-phone", "Android", true, 0},
    };
    for (const Case& c : cases) {
        // Scoped to the loop body, so each runtime is destroyed before the next device's runtime
        // is created.
        Engine::Runtime rt(WithDevice(*DeviceProfile::Named(c.device)));
        EXPECT_EQ(GameUtility::GetPlatform(), c.platform) << c.device;
        EXPECT_EQ(GameUtility::IsMobile(), c.mobile) << c.device;
        EXPECT_EQ(GameUtility::GetInternet(), c.internet) << c.device;
    }
    DeviceProfile carrier = DeviceProfile::Default();
    // Supplies the value the table lacks: carrier data maps to 1, next to 0 for offline and 2 for
    // the other devices.
    carrier.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    Engine::Runtime rt(WithDevice(carrier));
    EXPECT_EQ(GameUtility::GetInternet(), 1);
    GameUtility::NeverSleep();
    EXPECT_EQ(Engine::Screen::sleepTimeout(), DeviceProfile::NeverSleep);
}

TEST(GameUtilityPlatformTest, FindChildRecursionSearchesDepthFirstPreOrder) {
    Engine::Runtime rt;
    // Builds root > first > mid > X and a second X directly under root. Depth-first order finishes
    // the "first" branch before the later sibling, so the deep X is found; a search by level would
    // return the other one.
    SceneObject* root = SceneObject::Create("root");
    SceneObject* first = SceneObject::Create("first", root->transform());
    SceneObject* deepX = SceneObject::Create("X", SceneObject::Create("mid", first->transform())->transform());
    SceneObject::Create("X", root->transform());  // a later direct child with the same name
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "X"), deepX->transform());
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "root"), nullptr) << "the parent is not tested";
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "x"), nullptr) << "names match exactly";
    EXPECT_EQ(GameUtility::FindChildRecursion(nullptr, "X"), nullptr);
}

TEST(GameUtilityPlatformTest, FullPathToAssetPathNeedsTheDataPathPrefix) {
    Engine::Runtime rt(WithDevice(DeviceProfile::Default(), "/pkg/Assets"));
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/pkg/Assets/Art/a.png"), "Assets/Art/a.png");
    // Backslashes are converted before the prefix is compared. The result keeps the "Assets"
    // folder: "/pkg/Assets/b.txt" becomes "Assets/b.txt".
    EXPECT_EQ(GameUtility::FullPathToAssetPath("\\pkg\\Assets\\b.txt"), "Assets/b.txt");
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/other/Art/a.png"), std::nullopt);
}

/// A UI layer that reports one object under every pointer except finger 9.
class FakeUi : public Engine::UiPointerQueries {
public:
    SceneObject* target = nullptr;
    // Mutable because the const raycast records the position it was asked about.
    mutable Engine::Vector2 lastRay{-1, -1};
    bool IsPointerOverUI(int pointerId) const override { return pointerId != 9; }
    SceneObject* RaycastTopmost(const Engine::Vector2& at) const override {
        lastRay = at;
        return target;
    }
};

TEST(GameUtilityPlatformTest, PointerQueriesAskTheUiAboutTheFirstTouch) {
    Engine::Runtime rt;
    auto ui = std::make_shared<FakeUi>();
    ui->target = SceneObject::Create("Button");
    // Starts out holding an object, so the test can tell a cleared out value from one never
    // touched.
    Engine::Ref<SceneObject> pressed(SceneObject::Create("stale"));

    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject()) << "no touches";
    // Finger 3 at (10, 20): the id feeds the over-UI query and the position feeds the raycast.
    rt.input().touches.push_back({3, Engine::Vector2(10, 20), {}, Engine::TouchPhase::Began});
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(pressed)) << "no UI layer registered";
    EXPECT_FALSE(pressed) << "the out value is cleared first";

    rt.SetUiPointerQueries(ui);
    EXPECT_TRUE(GameUtility::IsPointerOverSceneObject());
    EXPECT_TRUE(GameUtility::GetPointerOverSceneObject(pressed));
    EXPECT_EQ(pressed.Get(), ui->target);
    EXPECT_EQ(ui->lastRay, Engine::Vector2(10, 20));

    // The pointer still counts as over the UI, but with no object hit the query must return false.
    ui->target = nullptr;
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(pressed));
    // Finger 9 is the one the fake reports as outside the UI.
    rt.input().touches[0].fingerId = 9;
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject());
}

}  // namespace
