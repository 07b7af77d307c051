#include "boot/BootTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boot/ChannelVersion.h"
#include "boot/EUpdateError.h"
#include "boot/UpdateManager.h"
#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "script/ScriptTypes.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::UpdateManager;
using Orvane::VersionFileInfo;
using Orvane::VersionInfo;

void RegisterUpdateError(Registry& r) {
    using Orvane::EUpdateError;
    r.Add<EUpdateError>("Orvane::EUpdateError", TypeKind::Enum)
        .ScriptPath("Host.Orvane.EUpdateError")
        .EnumValue("None", EUpdateError::None)
        .EnumValue("ReadLocalVersionError", EUpdateError::ReadLocalVersionError)
        .EnumValue("HttpUrlError", EUpdateError::HttpUrlError)
        .EnumValue("NetError", EUpdateError::NetError)
        .EnumValue("MD5Error", EUpdateError::MD5Error)
        .EnumValue("JosonError", EUpdateError::JosonError);
}

// The manifest's index stays C++ only; scripts read the entries through infoList and
// GetVersionFileInfo.
void RegisterManifest(Registry& r) {
    r.Add<VersionFileInfo>("Orvane::VersionFileInfo", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.VersionFileInfo")
        .Constructor<>()
        .Constructor<std::string, std::string, std::uint64_t, std::string>({"path", "md5", "size", "version"})
        .Field("path", &VersionFileInfo::path)
        .Field("md5", &VersionFileInfo::md5)
        .Field("size", &VersionFileInfo::size)
        .Field("version", &VersionFileInfo::version)
        .Method("Reset", &VersionFileInfo::Reset, {"md5", "size"});
    r.Add<VersionInfo>("Orvane::VersionInfo", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.VersionInfo")
        .Constructor<>()
        .Field("version", &VersionInfo::version)
        .Field("infoList", &VersionInfo::infoList)
        .Method("AddFileInfo", &VersionInfo::AddFileInfo, {"info"})
        .Method("CreateDict", &VersionInfo::CreateDict)
        .Method("GetVersionFileInfo", &VersionInfo::GetVersionFileInfo, {"path"});
    r.Add<Orvane::ChannelVersion>("Orvane::ChannelVersion", TypeKind::Struct)
        .ScriptPath("Host.Orvane.ChannelVersion")
        .Constructor<>()
        .Field("channel", &Orvane::ChannelVersion::channel)
        .Field("version", &Orvane::ChannelVersion::version);
}

// Only the members scripts use are listed. The start-up steps of the boot (LoadConfig,
// StartCheckUpdate, StartUpdate, EnterGame) and the queue stay C++ only.
void RegisterUpdateManager(Registry& r) {
    using GameReceiver = std::function<void(std::string, std::uint64_t)>;
    using GameProgress = std::function<void(std::string, std::uint64_t, std::uint64_t)>;
    using GameResult = std::function<void(std::string, bool)>;
    r.Add<UpdateManager>("Orvane::UpdateManager", TypeKind::Class)
        .ScriptPath("Host.Orvane.UpdateManager")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<UpdateManager>())
        .StaticProperty("Instance", [] { return UpdateManager::Instance(); })
        .Method("Startup", &UpdateManager::Startup)
        .Method("DestroySelf", &UpdateManager::DestroySelf)
        .Field("localVersionInfo", &UpdateManager::localVersionInfo)
        .Field("remoteVersionInfo", &UpdateManager::remoteVersionInfo)
        .Field("coroutine_Runner", &UpdateManager::coroutine_Runner)
        .Field("OnInLobbyUpdate", &UpdateManager::OnInLobbyUpdate)
        .Field("latestVersion", &UpdateManager::latestVersion)
        .Field("channel", &UpdateManager::channel)
        .Field("resVersion", &UpdateManager::resVersion)
        .Field("appVersionUrl", &UpdateManager::appVersionUrl)
        .Field("CheckUpdateCD", &UpdateManager::CheckUpdateCD)
        .Field("downLoadGameTem", &UpdateManager::downLoadGameTem)
        .Field("inLobby", &UpdateManager::inLobby)
        .Field("openLog", &UpdateManager::openLog)
        .Field("gameLaunch", &UpdateManager::gameLaunch)
        .Field("initDownLoadGame", &UpdateManager::initDownLoadGame)
        .Method("RequestRemoteVersion", &UpdateManager::RequestRemoteVersion)
        .Method("RequestRemoteVersionInfo", &UpdateManager::RequestRemoteVersionInfo)
        .Method("StartCheckGameUpdate",
                [](UpdateManager& m, const std::vector<std::string>& names, GameReceiver receiver) {
                    m.StartCheckGameUpdate(names, [receiver](const std::string& game, std::uint64_t size) {
                        if (receiver) receiver(game, size);
                    });
                },
                {"names", "receiver"})
        .Method("StartCheckOneGameUpdate",
                [](UpdateManager& m, const std::string& name, GameReceiver receiver) {
                    m.StartCheckOneGameUpdate(name, [receiver](const std::string& game, std::uint64_t size) {
                        if (receiver) receiver(game, size);
                    });
                },
                {"name", "receiver"})
        .Method("StartDownLoadGame",
                [](UpdateManager& m, const std::string& name, GameProgress progress, GameResult result) {
                    m.StartDownLoadGame(
                        name,
                        [progress](const std::string& game, std::uint64_t current, std::uint64_t total) {
                            if (progress) progress(game, current, total);
                        },
                        [result](const std::string& game, bool success) {
                            if (result) result(game, success);
                        });
                },
                {"name", "progress", "result"})
        .Method("GetChannel", &UpdateManager::GetChannel)
        .Method("GetGameParam", &UpdateManager::GetGameParam)
        .Method("GerConnectServer", &UpdateManager::GerConnectServer)
        .Method("LogIsOpen", &UpdateManager::LogIsOpen)
        .Method("FileInfoExist", &UpdateManager::FileInfoExist, {"path"})
        .Method("AddFixedUpdateCallBack", &UpdateManager::AddFixedUpdateCallBack, {"callback"})
        .Method("ClearFolder", &UpdateManager::ClearFolder)
        .Method("QuitApp", &UpdateManager::QuitApp)
        .Method("Restar", &UpdateManager::Restar)
        .Method("Dispose", &UpdateManager::Dispose);
}

}  // namespace

void RegisterBootTypes() {
    RegisterScriptTypes();
    Registry& r = Registry::Instance();
    if (!r.BeginModule("boot")) return;
    RegisterUpdateError(r);
    RegisterManifest(r);
    RegisterUpdateManager(r);
}
