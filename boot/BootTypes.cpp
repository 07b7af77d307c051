#include "boot/BootTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boot/AppVersionConfig.h"
#include "boot/ChannelVersion.h"
#include "boot/CopyTask.h"
#include "boot/DownLoadGameTask.h"
#include "boot/DownLoadTask.h"
#include "boot/DownLoadGame.h"
#include "boot/DownLoadTaskManager.h"
#include "boot/EUpdateError.h"
#include "boot/GameLaunch.h"
#include "boot/GloablVersionTool.h"
#include "boot/InitDownLoadGame.h"
#include "boot/InitDownLoadGameTask.h"
#include "boot/LoadingTypes.h"
#include "boot/PathAndName.h"
#include "boot/PathUtil.h"
#include "boot/UIInitLoading.h"
#include "boot/UpdateManager.h"
#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Errors.h"
#include "engine/reflect/Convert.h"
#include "engine/tasks/Task.h"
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
using Orvane::VersionFileQueue;

// Operations with a running size total (in/out) answer scripts {queue or nil, total}: the
// queue as a list of entries, the total after the call.
Engine::Value QueueAndTotal(const std::optional<VersionFileQueue>& queue, std::uint64_t total) {
    Engine::Value list;
    if (queue) list = Engine::ToValue(std::vector<Orvane::VersionFileInfoPtr>(queue->begin(), queue->end()));
    return Engine::Value(Engine::Value::List{std::move(list), Engine::ToValue(total)});
}

VersionFileQueue ToQueue(const std::vector<Orvane::VersionFileInfoPtr>& entries) {
    return VersionFileQueue(entries.begin(), entries.end());
}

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
        .Method("GetVersionFileInfo", &VersionInfo::GetVersionFileInfo, {"path"})
        .Method("Diff",
                [](VersionInfo& self, VersionInfo& target, bool ignorePrefix, std::uint64_t total) {
                    auto queue = self.Diff(target, ignorePrefix, total);
                    return QueueAndTotal(queue, total);
                },
                {"target", "ignorePrefix", "total"})
        .Method("DiffGame",
                [](VersionInfo& self, VersionInfo& target, const std::string& game, std::uint64_t total) {
                    auto queue = self.DiffGame(target, game, total);
                    return QueueAndTotal(queue, total);
                },
                {"target", "game", "total"})
        .Method("DiffAll",
                [](VersionInfo& self, VersionInfo& target, std::uint64_t total) {
                    auto queue = self.DiffAll(target, total);
                    return QueueAndTotal(queue, total);
                },
                {"target", "total"})
        .Method("UpdateVersionFileInfo", &VersionInfo::UpdateVersionFileInfo, {"info"})
        .Method("CreateCsvFile", &VersionInfo::CreateCsvFile)
        .Method("UpdateVersion", &VersionInfo::UpdateVersion, {"newInfo"});
    r.Add<Orvane::ChannelVersion>("Orvane::ChannelVersion", TypeKind::Struct)
        .ScriptPath("Host.Orvane.ChannelVersion")
        .Constructor<>()
        .Field("channel", &Orvane::ChannelVersion::channel)
        .Field("version", &Orvane::ChannelVersion::version);
}

// LoadConfig runs as a task of the manager and answers its handle.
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
        .Method("LoadConfig",
                [](UpdateManager& m, UpdateManager::Callback callback) {
                    return m.StartTask(m.LoadConfig(std::move(callback)));
                },
                {"initCallBack"})
        .Method("StartCheckUpdate", &UpdateManager::StartCheckUpdate, {"callback"})
        .Method("StartUpdate", &UpdateManager::StartUpdate, {"progress", "onUpdateSuccess", "onUpdateError"})
        .Method("EnterGame", &UpdateManager::EnterGame)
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

// A script's Restar runs the restart as a task on the boot component.
void RegisterGameLaunch(Registry& r) {
    using Orvane::GameLaunch;
    using CallBack = GameLaunch::CallBack;
    r.Add<GameLaunch>("Orvane::GameLaunch", TypeKind::Class)
        .ScriptPath("Host.Orvane.GameLaunch")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<GameLaunch>())
        .Field("uiLoading", &GameLaunch::uiLoading)
        .Field("scaler", &GameLaunch::scaler)
        .Field("uiloadingPath", &GameLaunch::uiloadingPath)
        .Method("StartGame", &GameLaunch::StartGame)
        .Method("InitGame", &GameLaunch::InitGame)
        .Method("StartUpdate", &GameLaunch::StartUpdate)
        .Method("UpdateProgress", &GameLaunch::UpdateProgress, {"current", "maximum"})
        .Method("OnUpdateEnd", &GameLaunch::OnUpdateEnd)
        .Method("OnUpdateError", &GameLaunch::OnUpdateError, {"error"})
        .Method("Restar", [](GameLaunch& launch) { launch.StartTask(launch.Restar()); })
        .Method("UpdateAppVersion",
                [](GameLaunch& launch, const Orvane::AppVersionConfig& config, CallBack confirm, CallBack cancel) {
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
        .Method("Startup", &DownLoadTaskManager::Startup)
        .Method("DestroySelf", &DownLoadTaskManager::DestroySelf)
        .Method("AddTask",
                [](DownLoadTaskManager& m, std::string remoteUrl, std::string filePath, Progress progress, Error error,
                   Success success) {
                    m.AddTask(std::move(remoteUrl), std::move(filePath), std::move(progress), std::move(error),
                              [success](const std::string& path) {
                                  if (success) success(path);
                              });
                },
                {"remoteUrl", "filePath", "progress", "error", "success"});
    using Orvane::DownLoadTask;
    r.Add<DownLoadTask>("Orvane::DownLoadTask", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.DownLoadTask")
        .Field("remoteUrl", &DownLoadTask::remoteUrl, Engine::ReadOnly)
        .Field("targetVFInfo", &DownLoadTask::targetVFInfo, Engine::ReadOnly)
        .Field("isDone", &DownLoadTask::isDone, Engine::ReadOnly)
        // Runs on the download manager, as AddTask runs its tasks.
        .Method("Start", [](DownLoadTask& task) { return DownLoadTaskManager::Instance()->StartTask(task.Start()); })
        .Method("IsDone", &DownLoadTask::IsDone)
        .Method("Update", &DownLoadTask::Update)
        .Method("UpdateError", &DownLoadTask::UpdateError, {"code"});
    using Orvane::InitDownLoadGame;
    r.Add<InitDownLoadGame>("Orvane::InitDownLoadGame", TypeKind::Class)
        .ScriptPath("Host.Orvane.InitDownLoadGame")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<InitDownLoadGame>())
        .Field("needDownLoadSize", &InitDownLoadGame::needDownLoadSize, Engine::ReadOnly)
        .Field("curDownLoadSize", &InitDownLoadGame::curDownLoadSize, Engine::ReadOnly)
        .Method("SetEvent", &InitDownLoadGame::SetEvent, {"success", "progress", "error"})
        .Method("StartDownLoad",
                [](InitDownLoadGame& d, const std::vector<Orvane::VersionFileInfoPtr>& queue, std::uint64_t total) {
                    d.StartDownLoad(ToQueue(queue), total);
                },
                {"queue", "total"});
    using Orvane::DownLoadGame;
    r.Add<DownLoadGame>("Orvane::DownLoadGame", TypeKind::Class)
        .ScriptPath("Host.Orvane.DownLoadGame")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<DownLoadGame>())
        .Field("gameName", &DownLoadGame::gameName)
        .Field("needDownLoadSize", &DownLoadGame::needDownLoadSize, Engine::ReadOnly)
        .Field("curDownLoadSize", &DownLoadGame::curDownLoadSize, Engine::ReadOnly)
        .Method("Init", &DownLoadGame::Init, {"game", "receiver"})
        .Method("Check", &DownLoadGame::Check)
        .Method("StartDown", &DownLoadGame::StartDown, {"progress", "result"});
    // The per-file transfers take their driver's download context, which scripts do not
    // hold: they show their state and hooks.
    r.Add<Orvane::InitDownLoadGameTask>("Orvane::InitDownLoadGameTask", TypeKind::Class)
        .ScriptPath("Host.Orvane.InitDownLoadGameTask")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Orvane::InitDownLoadGameTask>())
        .Field("busy", &Orvane::InitDownLoadGameTask::busy, Engine::ReadOnly)
        .Field("curDownLoadSize", &Orvane::InitDownLoadGameTask::curDownLoadSize, Engine::ReadOnly)
        .Method("SetEvent", &Orvane::InitDownLoadGameTask::SetEvent, {"result", "size"});
    r.Add<Orvane::DownLoadGameTask>("Orvane::DownLoadGameTask", TypeKind::Class)
        .ScriptPath("Host.Orvane.DownLoadGameTask")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Orvane::DownLoadGameTask>())
        .Field("busy", &Orvane::DownLoadGameTask::busy, Engine::ReadOnly)
        .Field("curDownLoadSize", &Orvane::DownLoadGameTask::curDownLoadSize, Engine::ReadOnly)
        .Method("SetEvent", &Orvane::DownLoadGameTask::SetEvent, {"result", "size"});
}

// The manifest state and the first-start decision, for scripts that inspect content.
void RegisterVersionTool(Registry& r) {
    using Orvane::GloablVersionTool;
    r.Add<GloablVersionTool>("Orvane::GloablVersionTool", TypeKind::Static)
        .ScriptPath("Host.Orvane.GloablVersionTool")
        .StaticProperty("localVersionInfo", [] { return GloablVersionTool::localVersionInfo; })
        .StaticProperty("remoteVersionInfo", [] { return GloablVersionTool::remoteVersionInfo; })
        .StaticMethod("NeedCopy", [] { return GloablVersionTool::NeedCopy(); })
        .StaticMethod("ReadLocalVersion", &GloablVersionTool::ReadLocalVersion, {"folder"})
        .StaticMethod("ToRemoteVersionInfo", [](const std::string& text) { return GloablVersionTool::ToRemoteVersionInfo(text); },
                      {"text"})
        .StaticMethod("ReadStreamingAssetsVersion", &GloablVersionTool::ReadStreamingAssetsVersion, {"receiver"})
        .StaticMethod("GetNeedDownLoad",
                      [](std::uint64_t total) {
                          auto queue = GloablVersionTool::GetNeedDownLoad(total);
                          return QueueAndTotal(queue, total);
                      },
                      {"total"})
        .StaticMethod("GetGameNeedDownLoad",
                      [](const std::string& game, std::uint64_t total) {
                          auto queue = GloablVersionTool::GetGameNeedDownLoad(game, total);
                          return QueueAndTotal(queue, total);
                      },
                      {"game", "total"})
        .StaticMethod("GetNeedDownLoadWebgl",
                      [](std::uint64_t total) {
                          auto queue = GloablVersionTool::GetNeedDownLoadWebgl(total);
                          return QueueAndTotal(queue, total);
                      },
                      {"total"})
        .StaticMethod("UpdateLocalVersion", &GloablVersionTool::UpdateLocalVersion, {"entry"})
        .StaticMethod("GetRemoreVersionFileInfo",
                      [](const std::string& path) { return GloablVersionTool::GetRemoreVersionFileInfo(path); },
                      {"path"});
}

void RegisterPaths(Registry& r) {
    using Orvane::PathUtil;
    r.Add<PathUtil>("Orvane::PathUtil", TypeKind::Static)
        .ScriptPath("Host.Orvane.PathUtil")
        .StaticProperty("SavePath", [] { return PathUtil::SavePath(); })
        .StaticProperty("LoadPath", [] { return PathUtil::LoadPath(); })
        .StaticMethod("GetPlatformName", [] { return PathUtil::GetPlatformName(); })
        .StaticMethod("GetAssetBundlesFolderName", [] { return PathUtil::GetAssetBundlesFolderName(); })
        .StaticProperty("UpdateRequestUrl", [] { return PathUtil::UpdateRequestUrl(); });
    r.Add<Orvane::PathAndName>("Orvane::PathAndName", TypeKind::Struct)
        .ScriptPath("Host.Orvane.PathAndName")
        .Constructor<>()
        .Field("path", &Orvane::PathAndName::path)
        .Field("pathName", &Orvane::PathAndName::pathName);
    // A frame-stepped copy: it runs on the behaviour given (the boot runs it on itself).
    r.Add<Orvane::CopyTask>("Orvane::CopyTask", TypeKind::Static)
        .ScriptPath("Host.Orvane.CopyTask")
        .StaticMethod("CopyFile",
                      [](const Orvane::PathAndName& config, int index, int count, Engine::Behaviour* runner) {
                          if (!runner) throw Engine::ArgumentError("CopyTask.CopyFile: a behaviour to run on is required");
                          return runner->StartTask(Orvane::CopyTask::CopyFile(config, index, count));
                      },
                      {"config", "index", "count", "runner"});
}

}  // namespace

void RegisterBootTypes() {
    RegisterScriptTypes();
    RegisterLoadingTypes();
    Registry& r = Registry::Instance();
    if (!r.BeginModule("boot")) return;
    RegisterUpdateError(r);
    RegisterManifest(r);
    RegisterUpdateManager(r);
    RegisterGameLaunch(r);
    RegisterDownloads(r);
    RegisterVersionTool(r);
    RegisterPaths(r);
}
