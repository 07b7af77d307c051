#include "resources/ResourcesTypes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "foundation/FoundationTypes.h"
#include "resources/AssetBundleLoadOperation.h"
#include "resources/AssetBundleMgr.h"
#include "resources/AssetBundleMgrMonitor.h"
#include "resources/LoadedAssetBundle.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::AssetBundleLoadAssetOperation;
using Orvane::AssetBundleLoadOperation;
using Orvane::AssetBundleMgr;
using Orvane::AssetBundleMgrMonitor;
using Orvane::LoadedAssetBundle;
using Orvane::MonitorReflectionTemplate;
using Orvane::MonitorTemplate;
using Strings = std::vector<std::string>;

// The name lists hold one entry per argument a script passes. GetAsset's lambda has four
// parameters but three names, since the first parameter is the record the method is called on. A
// change to a signature needs the same change in its list.
void RegisterLoadedAssetBundle(Registry& r) {
    // The field "abName" and the property "AbName" are separate entries that differ only in case:
    // the field goes straight to the member, while the property goes through AbName and SetAbName.
    r.Add<LoadedAssetBundle>("Orvane::LoadedAssetBundle", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.LoadedAssetBundle")
        .Constructor<std::string, Engine::AssetBundle*, std::string>({"name", "ab", "requesterName"})
        .Field("assetBundle", &LoadedAssetBundle::assetBundle)
        .Field("requesterNameList", &LoadedAssetBundle::requesterNameList)
        .Field("abName", &LoadedAssetBundle::abName)
        .Property("AbName", &LoadedAssetBundle::AbName, &LoadedAssetBundle::SetAbName)
        // The asset kind crosses as its number (Engine.AssetKind).
        .Method("GetAsset",
                [](LoadedAssetBundle& record, const std::string& asset, Engine::AssetKind kind,
                   const std::string& requester) { return record.GetAsset(asset, kind, requester); },
                {"assetName", "kind", "requesterName"})
        .Method("GetRequestersName", [](const LoadedAssetBundle& record) { return record.GetRequestersName(); })
        .Method("RemoveRequesterName", &LoadedAssetBundle::RemoveRequesterName, {"requesterName"});
}

// The base operation is registered first, and the asset operation then refers to it through Base,
// adding just its own three fields. Stepping members such as MoveNext and IsDone are therefore
// described once. Neither entry lists a constructor, and Current has a getter but no setter.
void RegisterOperations(Registry& r) {
    r.Add<AssetBundleLoadOperation>("Orvane::AssetBundleLoadOperation", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.AssetBundleLoadOperation")
        .Property("Current", &AssetBundleLoadOperation::Current)
        .Method("MoveNext", &AssetBundleLoadOperation::MoveNext)
        .Method("Reset", &AssetBundleLoadOperation::Reset)
        .Method("Update", &AssetBundleLoadOperation::Update)
        .Method("IsDone", &AssetBundleLoadOperation::IsDone);
    // m_Request stays C++ only: the engine's request object is not a script type.
    r.Add<AssetBundleLoadAssetOperation>("Orvane::AssetBundleLoadAssetOperation", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.AssetBundleLoadAssetOperation")
        .Base<AssetBundleLoadOperation>()
        .Field("AssetBundleName", &AssetBundleLoadAssetOperation::AssetBundleName)
        .Field("assetBundle", &AssetBundleLoadAssetOperation::assetBundle)
        .Field("RequesterName", &AssetBundleLoadAssetOperation::RequesterName);
}

// The m_ fields stay C++ only; scripts read the registry through LoadedAssetBundles (a table
// from bundle name to its record).
void RegisterAssetBundleMgr(Registry& r) {
    r.Add<AssetBundleMgr>("Orvane::AssetBundleMgr", TypeKind::Static)
        .ScriptPath("Host.Orvane.AssetBundleMgr")
        .StaticField("SimulateAssetBundleInEditor", &AssetBundleMgr::SimulateAssetBundleInEditor)
        .StaticField("LoadABPath", &AssetBundleMgr::LoadABPath)
        .StaticMethod("Initialize", &AssetBundleMgr::Initialize)
        .StaticMethod("LoadAssetBundle", &AssetBundleMgr::LoadAssetBundle, {"abName", "requesterName"})
        .StaticMethod("PreLeadAsset", &AssetBundleMgr::PreLeadAsset, {"abName", "requesterName"})
        .StaticMethod("LoadAssetBundleSync", &AssetBundleMgr::LoadAssetBundleSync, {"abName", "requesterName"})
        .StaticMethod("LoadDependencies", &AssetBundleMgr::LoadDependencies, {"abName", "requesterName"})
        .StaticMethod("GetLoadedAssetBundle", &AssetBundleMgr::GetLoadedAssetBundle, {"abName"})
        .StaticMethod("GetDependcies", &AssetBundleMgr::GetDependcies, {"abName"})
        .StaticMethod("GetAsset",
                      static_cast<Engine::Asset* (*)(const std::string&, const std::string&, Engine::AssetKind,
                                                     const std::string&)>(&AssetBundleMgr::GetAsset),
                      {"bundleName", "assetName", "kind", "requesterName"})
        .StaticMethod("LoadAsset",
                      static_cast<Engine::Asset* (*)(const std::string&, const std::string&, Engine::AssetKind,
                                                     const std::string&)>(&AssetBundleMgr::LoadAsset),
                      {"bundleName", "assetName", "kind", "requesterName"})
        .StaticMethod("Update", &AssetBundleMgr::Update)
        .StaticMethod("ProcessFinishedOperation", &AssetBundleMgr::ProcessFinishedOperation, {"operation"})
        .StaticMethod("ReleaseRequester", &AssetBundleMgr::ReleaseRequester, {"requesterName"})
        .StaticMethod("Reset", &AssetBundleMgr::Reset)
        .StaticMethod("DropPending", &AssetBundleMgr::DropPending)
        .StaticProperty("LoadedAssetBundles", [] { return AssetBundleMgr::LoadedAssetBundles(); });
}

// The monitor's `dict` stays C++ only (no dictionary kind); reflectionList carries the
// same content.
void RegisterMonitor(Registry& r) {
    // holderNames is tested before it is dereferenced, so a script reads an empty list when there
    // is none. The lambda returns the strings by value, which means that changing the list a
    // script receives leaves the template as it was. No setter is given.
    r.Add<MonitorTemplate>("Orvane::MonitorTemplate", TypeKind::Struct)
        .ScriptPath("Host.Orvane.MonitorTemplate")
        .Field("abName", &MonitorTemplate::abName)
        .Property("holderNames", [](const MonitorTemplate& t) { return t.holderNames ? *t.holderNames : Strings{}; });
    // The constructor's two names follow the order of its argument types: the holder's name first,
    // then its list of bundle names.
    r.Add<MonitorReflectionTemplate>("Orvane::MonitorReflectionTemplate", TypeKind::Struct)
        .ScriptPath("Host.Orvane.MonitorReflectionTemplate")
        .Constructor<std::string, Strings>({"holderName", "abNames"})
        .Field("holderName", &MonitorReflectionTemplate::holderName)
        .Field("abNames", &MonitorReflectionTemplate::abNames);
    // Unlike the two structs above, the monitor is a component: it names Engine::Behaviour as its
    // base and supplies a component factory, which lets code that knows just the reflected type
    // add it to a scene object.
    r.Add<AssetBundleMgrMonitor>("Orvane::AssetBundleMgrMonitor", TypeKind::Class)
        .ScriptPath("Host.Orvane.AssetBundleMgrMonitor")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<AssetBundleMgrMonitor>())
        .Field("list", &AssetBundleMgrMonitor::list)
        .Field("reflectionList", &AssetBundleMgrMonitor::reflectionList)
        .Method("Statistics", &AssetBundleMgrMonitor::Statistics);
}

}  // namespace

void RegisterResourcesTypes() {
    // Runs ahead of the module check, so the foundation types are requested on each call, even
    // when this module turns out to be registered already.
    RegisterFoundationTypes();
    Registry& r = Registry::Instance();
    // A false result means there is nothing to add, and returning here keeps a second call from
    // registering the same types again. All registrations below must stay after this line to
    // belong to the module.
    if (!r.BeginModule("resources")) return;
    RegisterLoadedAssetBundle(r);
    RegisterOperations(r);
    RegisterAssetBundleMgr(r);
    RegisterMonitor(r);
    RegisterResourcesFacadeTypes(r);
}
