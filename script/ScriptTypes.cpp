#include "script/ScriptTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/NetTypes.h"
#include "net/VbTcpNetwork.h"
#include "resources/ResourcesManager.h"
#include "resources/ResourcesTypes.h"
#include "script/LuaAsset.h"
#include "script/LuaManager.h"
#include "script/LuaManagerScript.h"
#include "script/ScriptListeners.h"
#include "script/LuaTimerReflection.h"
#include "script/LuaVessel.h"
#include "script/Vessel.h"
#include "script/XXTEA.h"
#include "script/bind/Binder.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::LuaManager;
using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// DoFile, Require, GetGlobalFunction (both forms) and GetLuaEnv take or return script values
// and are added to the binder as native members (script/LuaManagerScript.cpp). Byte arrays are
// Lua strings, which cannot change in place, so Decrypt returns the decoded bytes.
void RegisterLuaManager(Registry& r) {
    // The registry name is written with colons, while the native members are added under
    // "Orvane.LuaManager", which is the script path without "Host.". A rename has to keep these
    // strings in step. Instance is given a getter only.
    r.Add<LuaManager>("Orvane::LuaManager", TypeKind::Class)
        .ScriptPath("Host.Orvane.LuaManager")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<LuaManager>())
        .StaticProperty("Instance", [] { return LuaManager::Instance(); })
        .Method("Startup", &LuaManager::Startup)
        .Method("DestroySelf", &LuaManager::DestroySelf)
        .Method("StartGame", &LuaManager::StartGame)
        .Method("SafeDoString", &LuaManager::SafeDoString, {"chunk"})
        .Method("SetNetWork", &LuaManager::SetNetWork, {"net"})
        .Method("LoadLuaAssetBundle", &LuaManager::LoadLuaAssetBundle, {"module"})
        .Method("UnLoadLuaAssetBundle", &LuaManager::UnLoadLuaAssetBundle, {"module"})
        .Method("Reset", &LuaManager::Reset)
        .Method("DisposeLuaEnv", &LuaManager::DisposeLuaEnv)
        .Method("Dispose", &LuaManager::Dispose)
        .StaticMethod("CustomLoader", [](std::string path) { return LuaManager::CustomLoader(path); }, {"filepath"})
        .StaticMethod("Decrypt",
                      [](Bytes bytes) {
                          // Works in place on the lambda's own vector, so the return value is what
                          // carries the result back to the script.
                          LuaManager::Decrypt(bytes);
                          return bytes;
                      },
                      {"bytes"});
}

// The names and values fields are described on Vessel alone; LuaVessel names it as its base and
// adds no field of its own.
void RegisterVessels(Registry& r) {
    r.Add<Extension::Vessel>("Extension::Vessel", TypeKind::Class)
        .ScriptPath("Host.Extension.Vessel")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Extension::Vessel>())
        .Field("names", &Extension::Vessel::names)
        .Field("values", &Extension::Vessel::values);
    // Inject is absent from this description because it takes a raw Lua table; RegisterScriptTypes
    // adds it to the binder.
    r.Add<Orvane::LuaVessel>("Orvane::LuaVessel", TypeKind::Class)
        .ScriptPath("Host.Orvane.LuaVessel")
        .Base<Extension::Vessel>()
        .Factory(Engine::ComponentFactoryFor<Orvane::LuaVessel>());
}

// Scripts pass text as Lua strings, so one byte form of each operation serves both.
void RegisterCodecs(Registry& r) {
    using Security::XXTEA;
    // Data and key are views that own nothing, so the bytes behind them must stay valid until the
    // call returns. Base64 input is text and arrives as a string, but its key is still a byte
    // view.
    r.Add<XXTEA>("Security::XXTEA", TypeKind::Static)
        .ScriptPath("Host.Security.XXTEA")
        .StaticMethod("Encrypt", [](ByteSpan data, ByteSpan key) { return XXTEA::Encrypt(data, key); }, {"data", "key"})
        .StaticMethod("EncryptToBase64String",
                      [](ByteSpan data, ByteSpan key) { return XXTEA::EncryptToBase64String(data, key); },
                      {"data", "key"})
        .StaticMethod("Decrypt", [](ByteSpan data, ByteSpan key) { return XXTEA::Decrypt(data, key); }, {"data", "key"})
        .StaticMethod("DecryptBase64String",
                      [](const std::string& data, ByteSpan key) { return XXTEA::DecryptBase64String(data, key); },
                      {"data", "key"})
        .StaticMethod("DecryptToString",
                      [](ByteSpan data, ByteSpan key) { return XXTEA::DecryptToString(data, key); }, {"data", "key"})
        .StaticMethod(
            "DecryptBase64StringToString",
            [](const std::string& data, ByteSpan key) { return XXTEA::DecryptBase64StringToString(data, key); },
            {"data", "key"});

    // Require is registered twice under one name, with one parameter and with three, so a script
    // call can give the path alone or add the search and retry values. LuaSearchingPaths is read
    // when its lambda runs, so it shows the value at that moment and not the one at registration.
    r.Add<LuaAsset>("LuaAsset", TypeKind::HostClass)
        .ScriptPath("Host.LuaAsset")
        .Constructor<>()
        .Field("encode", &LuaAsset::encode)
        .Field("data", &LuaAsset::data)
        .Method("GetDecodeBytes", &LuaAsset::GetDecodeBytes)
        .StaticField("LuaSearchingPaths", [] { return LuaAsset::LuaSearchingPaths; })
        .StaticMethod("Require", [](std::string path) { return LuaAsset::Require(path); }, {"path"})
        .StaticMethod("Require",
                      [](std::string path, std::string search, int retry) {
                          // The lambda owns search and has no further use for it, so it is moved.
                          return LuaAsset::Require(path, std::move(search), retry);
                      },
                      {"path", "search", "retry"});
}

}  // namespace

void RegisterScriptTypes() {
    RegisterResourcesTypes();
    RegisterNetTypes();
    Registry& r = Registry::Instance();
    if (!r.BeginModule("script")) return;
    RegisterLuaManager(r);
    RegisterVessels(r);
    RegisterCodecs(r);
    RegisterLuaTimerTypes(r);
    Orvane::AddLuaManagerNativeMethods();
    Orvane::DescribeScriptListeners();
    Orvane::Bind::AddNativeMethod("Orvane.LuaVessel", "Inject", &Orvane::LuaVesselInject, false,
                                  {Orvane::Bind::NativeForm{{Orvane::Bind::NativeParam{"table", "table"}}, ""}});
    // The resources facade sits below the script host and reaches its module bundles here.
    Orvane::ResourcesManager::luaModuleLoader = [](const std::string& module) {
        Orvane::LuaManager::Instance()->LoadLuaAssetBundle(module);
    };
    Orvane::ResourcesManager::luaModuleUnloader = [](const std::string& module) {
        Orvane::LuaManager::Instance()->UnLoadLuaAssetBundle(module);
    };
}
