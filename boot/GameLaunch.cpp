// The boot after the configuration: first-start copy, update loop, script start, restart.
#include "boot/GameLaunch.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "boot/ContentRollback.h"
#include "boot/CopyTask.h"
#include "boot/FreeSpace.h"
#include "boot/GloablVersionTool.h"
#include "boot/PathAndName.h"
#include "boot/PathUtil.h"
#include "boot/UIInitLoading.h"
#include "boot/UpdateManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Slider.h"
#include "engine/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"

namespace Orvane {

namespace fs = std::filesystem;
using Engine::Log;

namespace {

/// `value` in the shortest plain decimal form that reads back as the same float ("12.5").
std::string ShortestDecimal(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    // to_chars writes no terminating null, so the string is built from the range.
    return std::string(buffer, end);
}

/// The error line when the files of the copy list (their sizes in the package folder) do
/// not fit on the data folder's file system; none when they do.
std::optional<std::string> CopySpaceShortfall(const std::vector<PathAndName>& list) {
    const fs::path packageFolder = Engine::Application::streamingAssetsPath();
    std::uint64_t bytes = 0;
    for (const PathAndName& entry : list) {
        std::error_code ec;
        const std::optional<fs::path> file = PathUtil::ResolveInside(packageFolder, entry.pathName);
        const std::uintmax_t size = file ? fs::file_size(*file, ec) : 0;
        // On failure file_size returns the largest value, which must not reach the sum. The file
        // still counts in list.size() and so gets its block of rounding.
        if (file && !ec) bytes += size;  // an unreadable file fails its own copy step
    }
    return FreeSpace::Shortfall(Engine::Application::persistentDataPath(), bytes, list.size(),
                                "the first-start copy");
}

}  // namespace

void GameLaunch::InitGame() { StartTask(InitGameSycn()); }

// Runs the boot in order: rollback, first-start copy when needed, then the update check, whose
// callbacks lead to StarGame. In simulation mode it goes straight to StarGame.
Engine::Task GameLaunch::InitGameSycn() {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        Log::Info("SimulateAssetBundleInEditor not use update");
        StartTask(StarGame());
        co_await Engine::NextFrame{};
        co_return;
    }
    // Comes before the copy test and the update check, because a rollback changes the data folder
    // that both depend on; manifests held in memory may then no longer describe it.
    if (UpdateManager::Instance()->appConfig.rollback &&
        ContentRollback::RollBackIfFailing(Engine::Application::persistentDataPath()))
        UpdateManager::Instance()->ForgetManifests();
    if (GloablVersionTool::NeedCopy()) {
        ShowLoading();
        SetProgressBarShown(true);
        if (uiLoading) uiLoading->UpdateProgress(1.0f, 100.0f);
        if (const std::optional<std::string> problem = CopyTask::DataFolderProblem()) {
            if (uiLoading) uiLoading->SetTips(*problem);
            StopBoot(*problem);
            co_return;
        }
        // The awaited routine returns no value and reports failure through this flag. It is
        // cleared here because Restar can run the boot again on the same object.
        copyFailed_ = false;
        co_await InitFirstStartGameData();
        // StopBoot has already recorded the reason. Single files that failed to copy do not set
        // the flag, so the boot then goes on to the update check.
        if (copyFailed_) co_return;
    }
    AssetBundleMgr::LoadABPath = Engine::Application::persistentDataPath();
    SetProgressBarShown(false);
    StartUpdate();
}

// Stops the boot only when the copy list cannot be read or parsed, or when the files do not fit.
// Files that fail to copy are counted in the tally and merely keep the "copyVersion" key from
// being written.
Engine::Task GameLaunch::InitFirstStartGameData() {
    const std::string uri = PathUtil::FileUri(fs::path(Engine::Application::streamingAssetsPath()) / kCopyListName);
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
    request->Send();
    co_await request;
    if (request->result() != Engine::WebRequestResult::Success) {
        if (uiLoading) uiLoading->SetTips(request->error());
        StopBoot(std::string(kCopyListName) + ": " + request->error() + " uri = " + uri);
        copyFailed_ = true;
        co_return;
    }
    const std::optional<std::vector<PathAndName>> list = PathAndName::ReadList(request->text());
    if (!list) {
        StopBoot(std::string(kCopyListName) + " is not a copy list; the first-start copy stops");
        copyFailed_ = true;
        co_return;
    }

    // Checked before the first file is copied, so a lack of room leaves no half-made copy behind.
    if (const std::optional<std::string> noRoom = CopySpaceShortfall(*list)) {
        if (uiLoading) uiLoading->SetTips(*noRoom);
        StopBoot(*noRoom);
        copyFailed_ = true;
        co_return;
    }

    const int count = static_cast<int>(list->size());
    status.copy = BootStatus::Copy{true, 0, count, 0};
    CopyTally tally;
    for (int i = 0; i < count; ++i) {
        // Reports the files before this one, so 4 files show 0/4 to 3/4 and the full bar comes
        // only after FinishCopy.
        if (uiLoading) uiLoading->UpdateProgress(static_cast<float>(i), static_cast<float>(count));
        co_await CopyTask::CopyFile((*list)[static_cast<std::size_t>(i)], i, count, tally);
        status.copy.done = tally.stored;
        status.copy.bytes = tally.bytes;
    }
    co_await CopyTask::FinishCopy(tally);
    // FinishCopy also works with the tally, so the counts are taken again after it.
    status.copy.done = tally.stored;
    status.copy.bytes = tally.bytes;
    // Manifests loaded before the copy may not describe the files now in the data folder.
    UpdateManager::Instance()->ForgetManifests();

    // 1 of 1 fills the bar even for an empty list, where the loop reports nothing.
    if (uiLoading) uiLoading->UpdateProgress(std::uint64_t{1}, std::uint64_t{1});
    if (tally.Complete()) {
        const std::string version = UpdateManager::Instance()->resVersion;
        Engine::PlayerPrefs::SetString(kCopyVersionKey, version);
        Engine::PlayerPrefs::Save();
        Log::Info("写入copy verison" + version);
    } else {
        // No "copyVersion": the next start copies again.
        Log::Error("first-start copy: " + std::to_string(tally.failed) + " of " + std::to_string(count) +
                   " files not copied; the next start copies again");
    }
    // Gives the full bar one frame on screen; status.copy.running stays true until then.
    co_await Engine::NextFrame{};
    status.copy.running = false;
}

// Starts one round of the update loop. InitGameSycn, OnUpdateEnd and RetryUpdate all come here,
// and the answer goes to StartCheckUpdateCallBack.
void GameLaunch::StartUpdate() {
    if (uiLoading) {
        uiLoading->ShowWaiting();
        uiLoading->CheckUpdate("");
    }
    // The answer arrives later, so the callback tests this reference before it touches the
    // component.
    const Engine::Ref<GameLaunch> self(this);
    UpdateManager::Instance()->StartCheckUpdate(
        [self](bool needUpdate, std::string version, std::uint64_t size, EUpdateError error) {
            if (self) self->StartCheckUpdateCallBack(needUpdate, std::move(version), size, error);
        });
}

// Picks the next step: an error goes to the retry screen, "no update" starts the scripts, and
// otherwise the download runs and OnUpdateEnd checks again.
void GameLaunch::StartCheckUpdateCallBack(bool needUpdate, std::string version, std::uint64_t size,
                                          EUpdateError error) {
    (void)version;
    if (error != EUpdateError::None) {
        ShowNetError(error);
        return;
    }
    if (!needUpdate) {
        Log::Info("no need update");
        StartTask(StarGame());
        return;
    }
    ShowLoading();
    // 12800 bytes are logged as "12.5K".
    Log::Info("need update size =" + ShortestDecimal(static_cast<float>(size) / 1024.0f) + "K");
    const Engine::Ref<GameLaunch> self(this);
    UpdateManager::Instance()->StartUpdate(
        [self](std::uint64_t current, std::uint64_t maximum) {
            if (self) self->UpdateProgress(current, maximum);
        },
        [self] {
            if (self) self->OnUpdateEnd();
        },
        [self](EUpdateError failure) {
            if (self) self->OnUpdateError(failure);
        });
}

void GameLaunch::UpdateProgress(std::uint64_t current, std::uint64_t maximum) {
    if (uiLoading) uiLoading->UpdateProgress(current, maximum);
}

void GameLaunch::OnUpdateError(EUpdateError error) {
    Log::Error("这里报错了");
    ShowNetError(error);
}

// Does not start the scripts itself: the new check must first report that nothing is left to
// update.
void GameLaunch::OnUpdateEnd() {
    SetProgressBarShown(false);
    if (UpdateManager::Instance()->openLog) Log::Info("更新完毕，再次检查热更");
    StartUpdate();
}

void GameLaunch::ShowNetError(EUpdateError error) {
    // Recorded before the screen is tested, so the status shows the error even when there is no
    // loading screen.
    status.error = error;
    status.errorShown = true;
    if (!uiLoading) {
        Log::Error("update failed (" + std::to_string(static_cast<int>(error)) + ") and no loading screen to retry from");
        return;
    }
    const Engine::Ref<GameLaunch> self(this);
    // The boot waits here until the screen calls back; nothing retries by itself.
    uiLoading->UpdateError(error, [self] {
        if (self) self->StartTask(self->RetryUpdate());
    });
}

// Clears errorShown before the delay, so the error no longer counts as shown while the retry
// waits; status.error keeps its last value.
Engine::Task GameLaunch::RetryUpdate() {
    status.errorShown = false;
    co_await Engine::WaitForSeconds{kRetryDelay};
    StartUpdate();
}

Engine::Task GameLaunch::StarGame() {
    Log::Info("StarGame");
    if (uiLoading) uiLoading->HideWaiting();
    UpdateManager::Instance()->EnterGame();
    AssetBundleMgr::Initialize();
    co_await Engine::NextFrame{};
    const bool rollback = UpdateManager::Instance()->appConfig.rollback;
    const fs::path dataFolder = Engine::Application::persistentDataPath();
    // Read once before the scripts run, so that CountStart and Started refer to the same content
    // version.
    const std::string content = rollback ? ContentRollback::DataVersion(dataFolder) : std::string();
    // Must come before StartGame: if the process dies while the scripts start, the attempt has
    // already been counted and Started is not reached.
    if (rollback) ContentRollback::CountStart(content);
    LuaManager::Instance()->StartGame();
    if (rollback && LuaManager::Instance()->gameStarted) ContentRollback::Started(dataFolder, content);
    // Counts attempts, including those after which gameStarted is false.
    ++status.scriptStarts;
    co_await Engine::NextFrame{};
}

// Resets the scripts and then the bundles, and runs the whole boot again, so outside simulation
// mode the rollback, copy and update checks are all repeated.
Engine::Task GameLaunch::Restar() {
    ShowLoading();
    LuaManager::Instance()->Reset();
    AssetBundleMgr::Reset();
    StartTask(InitGameSycn());
    co_await Engine::NextFrame{};
}

// Without a loading screen nothing is shown and neither callback is called.
void GameLaunch::UpdateAppVersion(const AppVersionConfig& config, CallBack confirm, CallBack cancel) {
    if (uiLoading) uiLoading->UpdateAppVersion(config, std::move(confirm), std::move(cancel));
}

// Only records the stop, so the calling routine must return by itself. With `log` false the reason
// still reaches the status but not the log.
void GameLaunch::StopBoot(const std::string& line, bool log) {
    if (log) Log::Error(line);
    status.stopped = true;
    status.stopReason = line;
}

void GameLaunch::ShowLoading() {
    if (uiLoading) uiLoading->sceneObject()->SetActive(true);
}

void GameLaunch::SetProgressBarShown(bool shown) {
    if (uiLoading && uiLoading->slider) uiLoading->slider->sceneObject()->SetActive(shown);
}

}  // namespace Orvane
