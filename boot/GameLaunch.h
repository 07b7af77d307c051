#pragma once
// The boot component: the first scene starts with it, and it owns the start-up sequence
// until the downloaded scripts take over.
//
//   start -> screen settings -> loading screen -> config.txt (UpdateManager::LoadConfig)
//         -> first-start copy (when GloablVersionTool::NeedCopy) -> update loop
//            (check -> download -> check ...) -> AssetBundleMgr::Initialize
//         -> LuaManager::StartGame
//
// Scene set-up: one object carries GameLaunch, with `scaler` set to the canvas scaler of
// the UI root; the update manager's object is its child (the manager finds this component
// there). The package and data folders are the runtime's (RuntimeOptions::packageFolder,
// dataFolder).
//
// The loading screen comes from the asset bundle file `uiloadingPath` in the data folder
// when one is there (opened synchronously), otherwise from the package folder (read
// through a web request); the template of the same name inside it is instantiated under
// `scaler`, stretched over it, and the bundle is unloaded keeping the screen's objects.
// config.txt is read from the next frame on, once the screen's own start has run.
//
// The update loop ends only when a fresh check finds nothing to download; a failed check
// or download shows the network-error dialog, whose confirm waits 1 s (scaled) and checks
// again. Restar (UpdateManager::Restar, scripts) drops the scripts and every bundle and
// resumes at the first-start decision; config.txt is not read again.
//
// Settled behaviour where the package is broken (the boot stops, with an error line that
// names the file, and waits; nothing raises):
//   - the loading bundle is in neither folder, cannot be opened, lacks its template, or
//     the template cannot be instantiated;
//   - `uiloadingPath` would leave its folder (it is script-writable);
//   - "FileInfos.txt" cannot be read (its error also goes to the silent tip text) or is
//     not a copy list: the copy stops and so does the boot.
// Without a loading screen (its template has no UIInitLoading) the sequence still runs;
// only the dialog, and with it the retry after a failed check, is missing.
//
// Main thread only; every frame it pumps AssetBundleMgr::Update.
#include <cstdint>
#include <functional>
#include <string>

#include "boot/AppVersionConfig.h"
#include "boot/EUpdateError.h"
#include "boot/IGameLaunch.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Engine {
class AssetBundle;
class CanvasScaler;
}  // namespace Engine

namespace Orvane {

class UIInitLoading;

class GameLaunch : public Engine::Behaviour, public IGameLaunch {
public:
    using CallBack = std::function<void()>;

    /// Where the sequence stands, for a front end without the loading screen (the host's
    /// terminal progress line and exit status).
    struct BootStatus {
        struct Copy {
            bool running = false;
            int done = 0;   // files copied so far
            int total = 0;  // files in the copy list
            std::uint64_t bytes = 0;
        };
        Copy copy;
        /// The sequence stopped for good (stopReason is its error line).
        bool stopped = false;
        std::string stopReason;
        /// The network-error dialog is up (or would be, without a loading screen).
        bool errorShown = false;
        EUpdateError error = EUpdateError::None;
        /// Times the scripts were started (StarGame).
        int scriptStarts = 0;
    };

    /// What an empty uiloadingPath stands for.
    static constexpr const char* kDefaultLoadingPath = "uiinitloading";
    /// The first-start copy list in the package folder.
    static constexpr const char* kCopyListName = "FileInfos.txt";
    /// Preferences key of the package version last copied.
    static constexpr const char* kCopyVersionKey = "copyVersion";
    /// Seconds (scaled) between confirming the network-error dialog and the next check.
    static constexpr float kRetryDelay = 1.0f;
    static constexpr int kTargetFrameRate = 60;

    /// The loading screen; none until it is created.
    Engine::Ref<UIInitLoading> uiLoading;
    BootStatus status;

    /// UI root the loading screen is placed in (set in the scene).
    Engine::Ref<Engine::CanvasScaler> scaler;
    /// File name of the loading-screen bundle and name of the template inside it.
    std::string uiloadingPath = kDefaultLoadingPath;

    /// Starts LaunchStart again (as the component's start does).
    void StartGame();
    /// Receiver of UpdateManager::LoadConfig: starts InitGameSycn.
    void InitGame();
    /// One update check; its answer goes to StartCheckUpdateCallBack.
    void StartUpdate();
    /// Download progress in bytes, forwarded to the progress bar.
    void UpdateProgress(std::uint64_t current, std::uint64_t maximum);
    /// A download finished: hide the bar and check again.
    void OnUpdateEnd();
    /// A download failed: the network-error dialog.
    void OnUpdateError(EUpdateError error);
    /// The restart (see the header comment). Frame-stepped; whoever calls it runs it.
    Engine::Task Restar() override;
    /// The app-version dialog of the loading screen.
    void UpdateAppVersion(const AppVersionConfig& config, CallBack confirm, CallBack cancel);

    // The steps of the sequence, each a frame-stepped task on this component.
    Engine::Task LaunchStart();
    Engine::Task InitLoading();
    Engine::Task InitGameSycn();
    Engine::Task InitFirstStartGameData();
    Engine::Task StarGame();

    /// The answer of an update check.
    void StartCheckUpdateCallBack(bool needUpdate, std::string version, std::uint64_t size, EUpdateError error);

protected:
    void Start() override;
    void Update() override;

private:
    /// Instantiates the loading screen from `bundle`; false (one error line) when it cannot.
    bool CreateLoading(Engine::AssetBundle& bundle);
    /// Ends the sequence for good: the error line (unless already written) and the status.
    void StopBoot(const std::string& line, bool log = true);
    void ShowLoading();
    void SetProgressBarShown(bool shown);
    /// The network-error dialog with the retry.
    void ShowNetError(EUpdateError error);
    Engine::Task RetryUpdate();

    /// Set when the first-start copy could not run; the boot then stops.
    bool copyFailed_ = false;
};

}  // namespace Orvane
