// Scripts reach the asset bundle manager's types through the reflection registry.
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "resources/ResourcesTypes.h"

namespace ResourcesTest {
namespace {

using Engine::Value;
using Strings = std::vector<std::string>;

// Drives the asset bundle manager purely through reflection, the way a script would, and checks
// the result against the C++ side. Types are found by script path, and their members are then
// found by name and called with boxed Values. The test follows one bundle from registration and
// path setup through loading and asset access to release. Those steps share the manager's static
// state, so their order matters.
struct ResourcesTypesTest : BundleTest {
    static const Engine::TypeInfo& Type(const char* path) {
        const Engine::TypeInfo* type = Engine::Registry::Instance().FindByScriptPath(path);
        // Throwing with the path makes a missing registration fail the test by name instead of
        // dereferencing null.
        if (!type) throw std::runtime_error(std::string("not registered: ") + path);
        return *type;
    }
    template <class... A>
    static Value CallStatic(const Engine::TypeInfo& type, const char* method, A&&... args) {
        // Each argument is boxed in order, so ("a", "R1") becomes two Values and a call without
        // arguments passes an empty vector.
        const std::vector<Value> values{Value(std::forward<A>(args))...};
        // A static method has no receiver, so an empty Value takes its place.
        return type.FindStaticMethod(method)->Call(Value(), values);
    }
};

TEST_F(ResourcesTypesTest, ManagerRecordsAndOperationsAreScriptVisible) {
    RegisterResourcesTypes();
    RegisterResourcesTypes();  // idempotent
    for (const char* path : {"Host.Orvane.AssetBundleMgr", "Host.Orvane.LoadedAssetBundle",
                             "Host.Orvane.AssetBundleLoadOperation", "Host.Orvane.AssetBundleLoadAssetOperation",
                             "Host.Orvane.AssetBundleMgrMonitor", "Host.Orvane.MonitorTemplate",
                             "Host.Orvane.MonitorReflectionTemplate", "Host.GameUtility"})
        EXPECT_NE(Engine::Registry::Instance().FindByScriptPath(path), nullptr) << path;

    const Engine::TypeInfo& mgr = Type("Host.Orvane.AssetBundleMgr");
    mgr.FindStaticField("LoadABPath")->Set(Value(folder.path().string() + "/"));
    // Reading the C++ static directly shows that the reflected write reached the same variable.
    EXPECT_EQ(Mgr::LoadABPath, folder.path().string() + "/");
    WriteManifest({{"a", {}}});
    WriteBundle("a", {{"x", "A"}});
    CallStatic(mgr, "Initialize");
    // The manifest is expected to be set as soon as Initialize returns, with no pumping in
    // between.
    EXPECT_TRUE(Mgr::m_AssetBundleManifest);

    const Value op = CallStatic(mgr, "LoadAssetBundleSync", "a", "R1");
    ASSERT_EQ(op.BoxedType(), &Type("Host.Orvane.AssetBundleLoadAssetOperation"));
    EXPECT_EQ(Type("Host.Orvane.AssetBundleLoadAssetOperation").FindField("AssetBundleName")->Get(op).AsString(), "a");
    PumpUntilIdle();
    // IsDone is looked up on AssetBundleLoadOperation while op is boxed as
    // AssetBundleLoadAssetOperation, so the call must accept that receiver.
    EXPECT_TRUE(Type("Host.Orvane.AssetBundleLoadOperation").FindMethod("IsDone")->Call(op, {}).AsBool());

    const Value record = CallStatic(mgr, "GetLoadedAssetBundle", "a");
    const Engine::TypeInfo& recordType = Type("Host.Orvane.LoadedAssetBundle");
    EXPECT_EQ(recordType.FindProperty("AbName")->Get(record).AsString(), "a");
    // The asset kind travels as a plain int. "R2" becomes the bundle's second requester, after the
    // "R1" given at load time.
    const Value asset = recordType.FindMethod("GetAsset")->Call(
        record, std::vector<Value>{Value("x"), Value(static_cast<int>(Engine::AssetKind::TextAsset)), Value("R2")});
    ASSERT_NE(dynamic_cast<Engine::TextAsset*>(asset.ObjectOrNull()), nullptr);
    EXPECT_EQ(Requesters("a"), (Strings{"R1", "R2"}));

    // Both requesters are released before the lookup is expected to give nil.
    CallStatic(mgr, "ReleaseRequester", "R1");
    CallStatic(mgr, "ReleaseRequester", "R2");
    EXPECT_TRUE(CallStatic(mgr, "GetLoadedAssetBundle", "a").IsNil());
}

}  // namespace
}  // namespace ResourcesTest
