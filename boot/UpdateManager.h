#pragma once
// The update manager: knows where content comes from and whether it is current. It reads
// the start-up configuration "config.txt" of the package folder (AppConfig.h), asks the
// content server for the latest content version of the app's channel, fetches that
// version's manifest, compares it with the data folder's and tells the boot whether, and
// how much, to download; then it hands the queue to the initial download driver and keeps
// one on-demand downloader per sub-game for the scripts. It also carries small services
// for the scripts (channel, game-server address, log switch, quit, restart, a fixed-step
// callback, a wipe of the data folder).
//
// Modes, chosen by the configuration's gameParam: "all" talks to the content server
// (remote mode, addresses in ContentAddress.h); anything else takes the package folder's
// "versions.csv" as the latest manifest (package mode).
//
// A check reports once to its receiver (OnIsNeedUpdate):
//   (true,  latest manifest version, bytes to download, None)  files differ
//   (false, data-folder manifest version, 0, None)             nothing to download
//   (false, "", 0, HttpUrlError)                               the check failed
//   (false, "", 0, JosonError)                                 a retry could not be scheduled
// Failures of the version list or the manifest request are retried after retryHttpCD
// seconds (of real time and of unscaled engine time: RetryWait) until curHttpRetryCount
// reaches HttpRetryCount: with the defaults 21 requests, the 21st failure reports
// HttpUrlError. The counter is reset only when a manifest request starts, so after a
// reported version-list failure the next check reports its first version-list failure
// at once.
//
// Settled behaviour where the content is broken (the boot then shows its network-error
// dialog, whose retry runs a fresh check):
//   - config.txt missing or not a configuration: one error line naming the file and the
//     problem; the defaults stay, initCallBack is still called, and every check first
//     reads config.txt again and reports HttpUrlError at once while it is still broken.
//   - a version list or remote manifest that is not one (or names no version): one error
//     line naming the address and the problem, then the same path as a failed request
//     (retries, then HttpUrlError).
//   - package mode: a package manifest that cannot be read or parsed reports
//     HttpUrlError at once with an error line (instead of never answering).
//   - a version that would leave the platform root is refused with an error line and
//     reported as HttpUrlError.
//
// Extensions, inactive unless config.txt asks for them:
//   - contentPublicKey: a remote manifest counts only with a valid Ed25519 signature
//     ("versions.csv.sig" beside it, over its exact bytes) and a SHA-256 for every file;
//     otherwise an error line says why and the request counts as failed (retries, then
//     HttpUrlError). Nothing is downloaded by a refused manifest. The package's own
//     manifest is trusted as shipped.
//   - updateUrls: fallback content servers. When a request has failed its retries on one
//     server, the next takes over (an error line names both, the counter starts again)
//     for the rest of the check and its download pass; each check starts with the first.
//
// Hooks the boot sets: `gameLaunch` (filled from the parent object when it carries a
// component implementing IGameLaunch), `launchAdjust` and `launchAppsFlyer` (the
// attribution services started from the configuration). The update manager gives the
// script host its game parameter (LuaManager::gameParamProvider) when it is created.
//
// It has its own creation handler (Awake binds it to the boot component of its parent
// object), so the singleton base's creation step does not run for it. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/AppConfig.h"
#include "boot/DownLoadGame.h"
#include "boot/DownloadContext.h"
#include "boot/EUpdateError.h"
#include "boot/InitDownLoadGame.h"
#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"
#include "foundation/CoroutineUtil.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class IGameLaunch;

class UpdateManager : public MonoSingleton<UpdateManager> {
public:
    static constexpr bool kOwnCreationHandler = true;
    /// What GetChannel reports for channel 0.
    static constexpr std::int32_t kDefaultChannel = 2019999;

    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(std::uint64_t current, std::uint64_t total)>;
    using ErrorCallback = std::function<void(EUpdateError error)>;
    using CheckCallback =
        std::function<void(bool needUpdate, std::string version, std::uint64_t size, EUpdateError error)>;

    /// Base address of the content server (configuration "updateUrl").
    std::string remoteUrl;
    /// The data-folder manifest, kept up to date by every download.
    std::shared_ptr<VersionInfo> localVersionInfo;
    /// The latest manifest (server or package).
    std::shared_ptr<VersionInfo> remoteVersionInfo;
    /// Task host for scripts; the host itself starts nothing on it.
    Engine::Ref<Coroutine_Runner> coroutine_Runner;
    /// Result of the last check (none when nothing differs).
    std::optional<VersionFileQueue> needDownLoadQueue;
    /// Called instead of the check receiver while inLobby is set.
    Callback OnInLobbyUpdate;
    /// Byte total of the last check's queue.
    std::uint64_t needDownLoadSize = 0;
    /// Kept for the download drivers.
    std::uint64_t curDownLoadSize = 0;
    ProgressCallback downloadProgress;
    Callback OnUpdateSuccess;
    ErrorCallback OnUpdateError;
    /// The check's receiver.
    CheckCallback OnIsNeedUpdate;
    /// Latest content version for the channel.
    std::string latestVersion;
    /// Distribution channel (configuration "channel").
    std::int32_t channel = kDefaultChannel;
    /// Content version shipped in the package (configuration "version").
    std::string resVersion;
    /// Game-server address for the scripts (configuration "connectServer").
    std::string connectServer;
    /// Address of the scripts' app-version check (configuration "appVersionUrl").
    std::string appVersionUrl;
    /// Mode switch (configuration "gameParam"): "all" is remote mode.
    std::string GameParam = "all";
    /// Called on every fixed step.
    Callback fixedUpdateCallBack;
    /// A public setting the host itself never reads.
    std::int32_t CheckUpdateCD = 60;
    /// Template of the per-game downloader; unset, each downloader is a fresh object.
    Engine::Ref<DownLoadGame> downLoadGameTem;
    /// One downloader per registered sub-game, by game name.
    std::map<std::string, Engine::Ref<DownLoadGame>> downLoadDict;
    /// Consecutive request failures, and their limit.
    std::int32_t curHttpRetryCount = 0;
    std::int32_t HttpRetryCount = 20;
    /// Seconds (unscaled) before a request is retried.
    float retryHttpCD = 0.02f;
    /// Lobby switch; the host only clears it.
    bool inLobby = false;
    /// Debug-log switch (configuration "openLog").
    bool openLog = false;
    /// The boot component (a behaviour implementing IGameLaunch).
    Engine::Ref<Engine::Behaviour> gameLaunch;
    /// The initial download driver; unset, one is made as a child of this object.
    Engine::Ref<InitDownLoadGame> initDownLoadGame;
    /// Receiver of LoadConfig.
    Callback initCallBack;

    /// The configuration last read (all members, the attribution keys among them).
    AppConfig appConfig;
    /// Start the attribution services named by the configuration; unset, nothing starts.
    std::function<void(const std::string& token, bool sandbox)> launchAdjust;
    std::function<void(const std::string& key)> launchAppsFlyer;

    /// Reads config.txt, applies it and calls `callback` (frame-stepped).
    Engine::Task LoadConfig(Callback callback);
    /// Starts a check; its result goes to `receiver`.
    void StartCheckUpdate(CheckCallback receiver);
    /// Remote mode: requests the version list, then the manifest.
    void RequestRemoteVersion();
    /// Requests the latest manifest (remote or package mode) and reports.
    void RequestRemoteVersionInfo();
    /// Downloads the last check's queue through initDownLoadGame.
    void StartUpdate(ProgressCallback progress, Callback onUpdateSuccess, ErrorCallback onUpdateError);
    /// Drops OnIsNeedUpdate and OnUpdateSuccess.
    void EnterGame();

    /// Registers a downloader for every new name, then checks every registered one in
    /// registration order (each reports to the receiver it was registered with).
    void StartCheckGameUpdate(const std::vector<std::string>& names, DownLoadGame::NeedDownLoadCallback receiver);
    /// The same for one name, checking only that game.
    void StartCheckOneGameUpdate(const std::string& name, DownLoadGame::NeedDownLoadCallback receiver);
    /// Downloads the last check's files of a registered game; nothing for an unknown name.
    void StartDownLoadGame(const std::string& name, DownLoadGame::ProgressCallback progress,
                           DownLoadGame::ResultCallback result);

    /// channel, or kDefaultChannel when it is 0.
    std::int32_t GetChannel() const;
    std::string GetGameParam() const { return GameParam; }
    std::string GerConnectServer() const { return connectServer; }
    bool LogIsOpen() const { return openLog; }
    /// Whether the data-folder manifest has an entry for `path`.
    bool FileInfoExist(const std::string& path);
    /// Replaces fixedUpdateCallBack.
    void AddFixedUpdateCallBack(Callback callback);
    /// Deletes everything in the data folder (the folder itself stays) and forgets the
    /// data-folder manifest, so the next check reads it again.
    void ClearFolder();
    void QuitApp();
    /// Clears inLobby, logs "update manager Restar" and runs the boot's restart as a task
    /// on this component.
    void Restar();
    /// Drops the callbacks, both manifests and the queue.
    void Dispose() override;
    /// Forgets every manifest held here and in GloablVersionTool, and the last check's
    /// queue: after a first-start copy the data folder's manifest is another one, and a
    /// later pass must neither diff against nor write back the one read before.
    void ForgetManifests();

    /// Whether the configuration selects remote mode.
    bool IsRemoteMode() const { return GameParam == "all"; }
    /// The content-server platform root of the running platform.
    std::string PlatformRoot() const;
    /// What the download drivers need for a pass.
    DownloadContext MakeDownloadContext() const;

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    IGameLaunch* FindGameLaunch();
    /// Applies a fetched config.txt; false (one error line) when it is not usable.
    bool ApplyConfig(const std::string& uri, bool fetched, const std::string& text, const std::string& fetchError);
    void SwitchLogViewer() const;
    Engine::Task ReloadConfigAndCheck();
    void RunCheck();
    void EnsureLocalManifest();
    void SyncVersionTool() const;
    void OnVersionList(const std::string& url, const std::string& body);
    void OnRequestVersionFail(const std::string& url, const std::string& error);
    void SendManifestRequest();
    void OnManifest(const std::string& url, const std::string& body);
    void RequestManifestSignature(const std::string& url, const std::string& body);
    void OnManifestSignature(const std::string& url, const std::string& body, const std::string& signatureUrl,
                             const std::string& signature);
    void AcceptManifest(const std::string& url, const std::string& body, bool signedManifest);
    /// After `what` failed its retries: moves to the next content server (an error line
    /// names both) and resets the failure counter; false when there is none left.
    bool NextServer(const std::string& what, const std::string& error);
    void OnRequestVersionInfoFail(const std::string& url, const std::string& error);
    void RequestPackageManifest();
    void OnPackageManifest(const std::string& url, bool fetched, const std::string& body);
    void ReportQueue();
    void Report(bool needUpdate, std::string version, std::uint64_t size, EUpdateError error);
    /// Starts `retry` after `seconds`; InvalidOperationError when this component cannot run tasks.
    void ScheduleRetry(void (UpdateManager::*retry)());
    Engine::Task RetryAfter(float seconds, void (UpdateManager::*retry)());
    DownLoadGame* Register(const std::string& name, const DownLoadGame::NeedDownLoadCallback& receiver);

    /// A LoadConfig ran and its configuration was not usable.
    bool configFailed_ = false;
    /// The configured content servers (AppConfig::ContentServers) and the one in use;
    /// remoteUrl is that one.
    std::vector<std::string> contentServers_;
    std::size_t serverIndex_ = 0;
    /// Names of downLoadDict in registration order.
    std::vector<std::string> registrationOrder_;
};

}  // namespace Orvane
