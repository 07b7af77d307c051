/*
 * Describes the boot's C++ types to the engine's reflection registry, which makes them reachable
 * for scripts under paths that begin with "Host.Orvane". RegisterBootTypes is the entry point: it
 * registers the script and loading types first, opens the "boot" module, then runs one helper per
 * group of types. The helpers chain calls on the builder that Add returns and keep no state of
 * their own. Where a C++ method takes callbacks in another form than the registered one, or
 * returns a task, a small lambda stands between the script and the method.
 */
#include "boot/BootTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boot/AppVersionConfig.h"
#include "boot/ChannelVersion.h"
#include "boot/DownLoadGame.h"
#include "boot/DownLoadTaskManager.h"
#include "boot/EUpdateError.h"
#include "boot/GameLaunch.h"
#include "boot/GloablVersionTool.h"
#include "boot/InitDownLoadGame.h"
#include "boot/LoadingTypes.h"
#include "boot/UIInitLoading.h"
#include "boot/UpdateManager.h"
#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/CanvasScaler.h"
#include "script/ScriptTypes.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::UpdateManager;
using Orvane::VersionFileInfo;
using Orvane::VersionInfo;

// The strings are the names scripts see, and they are separate from the C++ enumerators. Renaming
// an enumerator leaves scripts untouched, while changing a string breaks the scripts that use the
// old name, so the spellings here have to stay as they are.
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
    // Scripts can build an entry empty or from four values. The parameter names follow the order
    // of the constructor's types: path, md5, size, version. The size is an unsigned 64-bit number,
    // so it is not limited to 4 GB.
    r.Add<VersionFileInfo>("Orvane::VersionFileInfo", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.VersionFileInfo")
        .Constructor<>()
        .Constructor<std::string, std::string, std::uint64_t, std::string>({"path", "md5", "size", "version"})
        .Field("path", &VersionFileInfo::path)
        .Field("md5", &VersionFileInfo::md5)
        .Field("size", &VersionFileInfo::size)
        .Field("version", &VersionFileInfo::version)
        .Method("Reset", &VersionFileInfo::Reset, {"md5", "size"});
    // Only the default constructor is registered, so a script that builds a manifest starts from a
    // default one and fills it afterwards through the fields or AddFileInfo.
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
    // As a component this type is registered with a factory, not with constructors as the manifest
    // entries are. Instance is a lambda, so the current instance is looked up at each read and
    // none is captured at registration. The three aliases above take the game name by value, while
    // the manager's callbacks receive it by const reference; the lambdas below bridge that
    // difference.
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
                    // The receiver is captured by copy because the manager may call it after this
                    // method has returned. The wrapper itself is never empty, even when the script
                    // passed no receiver, so a test inside the manager could not notice that.
                    m.StartCheckGameUpdate(names, [receiver](const std::string& game, std::uint64_t size) {
                        // Calling an empty std::function throws std::bad_function_call, hence the
                        // test before forwarding.
                        if (receiver) receiver(game, size);
                    });
                },
                {"names", "receiver"})
        .Method("StartCheckOneGameUpdate",
                [](UpdateManager& m, const std::string& name, GameReceiver receiver) {
                    // Same bridge as for the list of names, with the receiver again copied into
                    // the wrapper.
                    m.StartCheckOneGameUpdate(name, [receiver](const std::string& game, std::uint64_t size) {
                        if (receiver) receiver(game, size);
                    });
                },
                {"name", "receiver"})
        .Method("StartDownLoadGame",
                [](UpdateManager& m, const std::string& name, GameProgress progress, GameResult result) {
                    // Progress and result are wrapped separately, so a script may leave out either
                    // one. With only a result given, a report of 512 out of 1024 ends in the
                    // progress wrapper without effect, and the final success flag still reaches
                    // the script.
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

// Scripts restart the boot and show the app-version dialog; the sequence's own steps stay
// C++ only. A script's Restar runs the restart as a task on the boot component.
void RegisterGameLaunch(Registry& r) {
    using Orvane::GameLaunch;
    using CallBack = GameLaunch::CallBack;
    // The Restar lambda returns nothing, so a script gets no handle with which to wait for the
    // restart. The task belongs to the component it is started on.
    r.Add<GameLaunch>("Orvane::GameLaunch", TypeKind::Class)
        .ScriptPath("Host.Orvane.GameLaunch")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<GameLaunch>())
        .Field("uiLoading", &GameLaunch::uiLoading)
        .Field("scaler", &GameLaunch::scaler)
        .Field("uiloadingPath", &GameLaunch::uiloadingPath)
        .Method("Restar", [](GameLaunch& launch) { launch.StartTask(launch.Restar()); })
        .Method("UpdateAppVersion",
                [](GameLaunch& launch, const Orvane::AppVersionConfig& config, CallBack confirm, CallBack cancel) {
                    // The callbacks already have GameLaunch's own CallBack type, so they are moved
                    // on without a wrapper. An empty one therefore arrives as empty, unlike the
                    // wrapped callbacks of the update manager.
                    launch.UpdateAppVersion(config, std::move(confirm), std::move(cancel));
                },
                {"config", "confirm", "cancel"});
}

void RegisterDownloads(Registry& r) {
    using Orvane::DownLoadTaskManager;
    using Progress = std::function<void(std::uint64_t, std::uint64_t)>;
    using Error = std::function<void(std::int32_t)>;
    using Success = std::function<void(std::string)>;
    r.Add<DownLoadTaskManager>("Orvane::DownLoadTaskManager", TypeKind::Class)
        .ScriptPath("Host.Orvane.DownLoadTaskManager")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<DownLoadTaskManager>())
        .StaticProperty("Instance", [] { return DownLoadTaskManager::Instance(); })
        .Method("AddTask",
                [](DownLoadTaskManager& m, std::string remoteUrl, std::string filePath, Progress progress, Error error,
                   Success success) {
                    // Progress and error are passed on as they are, and an empty one stays empty.
                    // Only success is wrapped, since its registered form takes the path by value;
                    // the wrapper is never empty and so has to test the script's callback itself.
                    m.AddTask(std::move(remoteUrl), std::move(filePath), std::move(progress), std::move(error),
                              [success](const std::string& path) {
                                  if (success) success(path);
                              });
                },
                {"remoteUrl", "filePath", "progress", "error", "success"});
    // No members of its own are listed, so what scripts can use on this component comes from the
    // Behaviour base.
    r.Add<Orvane::InitDownLoadGame>("Orvane::InitDownLoadGame", TypeKind::Class)
        .ScriptPath("Host.Orvane.InitDownLoadGame")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Orvane::InitDownLoadGame>());
    r.Add<Orvane::DownLoadGame>("Orvane::DownLoadGame", TypeKind::Class)
        .ScriptPath("Host.Orvane.DownLoadGame")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Orvane::DownLoadGame>())
        .Field("gameName", &Orvane::DownLoadGame::gameName);
}

// The manifest state and the first-start decision, for scripts that inspect content.
void RegisterVersionTool(Registry& r) {
    using Orvane::GloablVersionTool;
    // The property lambdas read the static members at each access, so scripts see the state of
    // that moment and not the one at registration. Their return type is deduced by value, which
    // hands out a copy of what the member holds. No setters are registered, so a script cannot
    // replace either member through these properties.
    r.Add<GloablVersionTool>("Orvane::GloablVersionTool", TypeKind::Static)
        .ScriptPath("Host.Orvane.GloablVersionTool")
        .StaticProperty("localVersionInfo", [] { return GloablVersionTool::localVersionInfo; })
        .StaticProperty("remoteVersionInfo", [] { return GloablVersionTool::remoteVersionInfo; })
        .StaticMethod("NeedCopy", [] { return GloablVersionTool::NeedCopy(); })
        .StaticMethod("GetRemoreVersionFileInfo",
                      [](const std::string& path) { return GloablVersionTool::GetRemoreVersionFileInfo(path); },
                      {"path"});
}

}  // namespace

void RegisterBootTypes() {
    // These two calls come before the module check, so they run on each call of this function,
    // even when the "boot" module is then refused.
    RegisterScriptTypes();
    RegisterLoadingTypes();
    Registry& r = Registry::Instance();
    // A false result ends the function before any boot type is added, so the helpers run only once
    // the module has been opened. A new helper belongs below this line.
    if (!r.BeginModule("boot")) return;
    RegisterUpdateError(r);
    RegisterManifest(r);
    RegisterUpdateManager(r);
    RegisterGameLaunch(r);
    RegisterDownloads(r);
    RegisterVersionTool(r);
}
