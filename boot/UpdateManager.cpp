// The update check: configuration, version list, manifest, queue, report.
#include "boot/UpdateManager.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "boot/BuildConfig.h"
#include "boot/CaFile.h"
#include "boot/ChannelVersion.h"
#include "boot/ContentAddress.h"
#include "boot/ContentRollback.h"
#include "boot/ContentSignature.h"
#include "boot/GloablVersionTool.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "boot/RetryWait.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/text/LogViewer.h"
#include "engine/web/WebRequest.h"
#include "net/HttpTool.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaAsset.h"
#include "script/LuaManager.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using Engine::Log;

// Runs the update check as a chain of asynchronous steps that hand their results on through the
// manager's fields. LoadConfig comes first, because mode, channel and server address are taken
// from config.txt. A check then fetches the version list and the manifest it leads to, or only the
// package manifest, and has the version tool compare it with the data-folder manifest. The outcome
// leaves through Report, or through OnInLobbyUpdate while inLobby is set. StartUpdate afterwards
// passes the queue left by the last check to the download driver.
constexpr const char* kConfigFileName = "config.txt";

std::string PackageFileUri(std::string_view name) {
    return PathUtil::FileUri(fs::path(Engine::Application::streamingAssetsPath()) / name);
}

}  // namespace

// ---- configuration --------------------------------------------------------------------------

Engine::Task UpdateManager::LoadConfig(Callback callback) {
    inLobby = false;
    // With no manifest held, the next EnsureLocalManifest reads the data folder again instead of
    // reusing the one from an earlier run.
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    initCallBack = std::move(callback);
    const std::string uri = PackageFileUri(kConfigFileName);
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
    request->Send();
    // The manager can be destroyed while the request is pending, so no member may be touched after
    // the wait until this reference has been tested.
    const Engine::Ref<UpdateManager> self(this);
    co_await request;
    if (!self) co_return;
    ApplyConfig(uri, request->result() == Engine::WebRequestResult::Success, request->text(), request->error());
    // Runs a copy, so the callback may replace initCallBack while it executes. The result of
    // ApplyConfig is not passed on here; StartCheckUpdate learns of a failure from configFailed_.
    if (Callback done = initCallBack) done();
}

bool UpdateManager::ApplyConfig(const std::string& uri, bool fetched, const std::string& text,
                                const std::string& fetchError) {
    std::string error = fetchError.empty() ? std::string("cannot be read") : fetchError;
    std::optional<AppConfig> config;
    if (fetched) config = AppConfig::Parse(text, error);
    if (!config) {
        Log::Error(std::string(kConfigFileName) + " " + uri + ": " + error);
        configFailed_ = true;
        SwitchLogViewer();
        return false;
    }
    configFailed_ = false;
    appConfig = *config;
    channel = config->channel;
    resVersion = config->version.value_or("");
    GameParam = config->gameParam.value_or("");
    connectServer = config->connectServer.value_or("");
    contentServers_ = config->ContentServers();
    serverIndex_ = 0;
    remoteUrl = contentServers_.empty() ? config->updateUrl : contentServers_.front();
    openLog = config->openLog;
    appVersionUrl = config->appVersionUrl;
    if (!config->secretKey.empty()) LuaManager::secretKey = config->secretKey;
    if (!config->luaAssetKey.empty()) LuaAsset::decodeKey = config->luaAssetKey;
    UseConfiguredCaFile(config->caFile);
    if (!config->adJustToken.empty()) {
        if (launchAdjust) launchAdjust(config->adJustToken, config->isAdJustSandBox);
        else Log::Warning("config.txt names an adJustToken but no attribution service is available");
    }
    if (!config->appsFlyerKey.empty()) {
        if (launchAppsFlyer) launchAppsFlyer(config->appsFlyerKey);
        else Log::Warning("config.txt names an appsFlyerKey but no attribution service is available");
    }
    SwitchLogViewer();
    return true;
}

// Called on both outcomes of ApplyConfig. After a failure openLog still has its earlier value, and
// the viewer follows that.
void UpdateManager::SwitchLogViewer() const {
    // Only active objects are found, so the viewer's object must start active.
    if (Engine::SceneObject* viewer = Engine::SceneObject::Find(Engine::LogViewer::kObjectName))
        viewer->SetActive(openLog);
}

// Unlike LoadConfig, this keeps the manifests and does not call initCallBack; it only decides
// whether the check can go on.
Engine::Task UpdateManager::ReloadConfigAndCheck() {
    const std::string uri = PackageFileUri(kConfigFileName);
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
    request->Send();
    co_await request;
    if (ApplyConfig(uri, request->result() == Engine::WebRequestResult::Success, request->text(), request->error()))
        RunCheck();
    else
        Report(false, "", 0, EUpdateError::HttpUrlError);
}

// ---- the check ------------------------------------------------------------------------------

void UpdateManager::StartCheckUpdate(CheckCallback receiver) {
    // Report reads this field at the moment it reports, so a check still under way will answer the
    // newest receiver.
    OnIsNeedUpdate = std::move(receiver);
    needDownLoadSize = 0;
    if (!configFailed_) {
        RunCheck();
        return;
    }
    // Reading the file again needs a task, which an inactive component cannot run. In that case
    // the receiver is called before StartCheckUpdate returns.
    if (isActiveAndEnabled()) {
        StartTask(ReloadConfigAndCheck());
    } else {
        Log::Error("update check: the update manager is inactive and cannot read config.txt again");
        Report(false, "", 0, EUpdateError::HttpUrlError);
    }
}

void UpdateManager::RunCheck() {
    // Every check starts with the first content server.
    if (serverIndex_ != 0 && !contentServers_.empty()) {
        serverIndex_ = 0;
        remoteUrl = contentServers_.front();
    }
    if (IsRemoteMode()) RequestRemoteVersion();
    else RequestRemoteVersionInfo();
}

std::string UpdateManager::PlatformRoot() const { return ContentAddress::PlatformRoot(remoteUrl); }

void UpdateManager::RequestRemoteVersion() {
    // With simulated bundles a remote check ends here: no request is sent and the receiver is not
    // called.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    const std::string url = ContentAddress::VersionList(PlatformRoot(), ContentAddress::UnixSeconds());
    if (openLog) Log::Info("RemoteVersion URL:" + url);
    // The answer may come after the manager is gone, so the handlers capture this reference and
    // test it instead of relying on a bare this.
    const Engine::Ref<UpdateManager> self(this);
    HttpTool::Instance()->HttpGet(
        url,
        [self, url](int, std::string body) {
            if (self) self->OnVersionList(url, body);
        },
        [self, url](int, std::string error) {
            if (self) self->OnRequestVersionFail(url, error);
        });
}

void UpdateManager::OnVersionList(const std::string& url, const std::string& body) {
    std::string error;
    const std::optional<std::vector<ChannelVersion>> list = ChannelVersion::ReadList(body, error);
    if (list) {
        // The version held so far is passed in too. Only if the result is still empty does a
        // readable list count as a failure.
        latestVersion = ChannelVersion::PickLatest(*list, channel, latestVersion);
        if (latestVersion.empty()) error = "names no content version";
    }
    if (!list || latestVersion.empty()) {
        Log::Error("version.txt " + url + ": " + error);
        OnRequestVersionFail(url, error);
        return;
    }
    if (openLog) Log::Info("channel = " + std::to_string(channel) + "   latestVersion = " + latestVersion);
    // In remote mode this is the step that loads the data-folder manifest ReportQueue compares
    // against. Calling RequestRemoteVersionInfo directly in that mode skips it.
    EnsureLocalManifest();
    RequestRemoteVersionInfo();
}

void UpdateManager::OnRequestVersionFail(const std::string& url, const std::string& error) {
    try {
        if (curHttpRetryCount >= HttpRetryCount && NextServer("version list " + url, error)) {
            RequestRemoteVersion();
            return;
        }
        if (curHttpRetryCount >= HttpRetryCount) {
            // A tree published for another platform fails here; say which folder was asked for.
            Log::Error("version list " + url + " failed " + std::to_string(curHttpRetryCount + 1) +
                       " times in a row: " + error + " (platform folder \"" +
                       PathUtil::GetPlatformName().value_or("") + "\", the device's platform)");
            Report(false, "", 0, EUpdateError::HttpUrlError);
            return;
        }
        ++curHttpRetryCount;
        ScheduleRetry(&UpdateManager::RequestRemoteVersion);
    } catch (const std::exception& e) {
        Log::Error("OnRequestVersionFail json error");
        Log::Error(e.what());
        Report(false, "", 0, EUpdateError::JosonError);
    }
}

void UpdateManager::RequestRemoteVersionInfo() {
    if (!IsRemoteMode()) {
        RequestPackageManifest();
        return;
    }
    // Gives the manifest its own full set of retries, whatever the version list used up. Manifest
    // retries must re-enter at SendManifestRequest: coming back through here would zero the
    // counter each time and the limit would never be reached.
    curHttpRetryCount = 0;
    SendManifestRequest();
}

void UpdateManager::SendManifestRequest() {
    // The address is built again on each attempt, from the current time and the current
    // latestVersion.
    const std::optional<std::string> url =
        ContentAddress::Manifest(PlatformRoot(), latestVersion, ContentAddress::UnixSeconds());
    // This is final and not counted as a retry, since another attempt would start from the same
    // version and root.
    if (!url) {
        Log::Error("no manifest address for the content version \"" + latestVersion +
                   "\": it is not a folder below " + PlatformRoot());
        Report(false, "", 0, EUpdateError::HttpUrlError);
        return;
    }
    if (openLog) Log::Info("RemoteVersionURL = " + *url);
    const Engine::Ref<UpdateManager> self(this);
    HttpTool::Instance()->HttpGet(
        *url,
        [self, url = *url](int, std::string body) {
            if (self) self->OnManifest(url, body);
        },
        [self, url = *url](int, std::string error) {
            if (self) self->OnRequestVersionInfoFail(url, error);
        });
}

void UpdateManager::OnManifest(const std::string& url, const std::string& body) {
    if (!appConfig.contentPublicKey.empty()) {
        RequestManifestSignature(url, body);
        return;
    }
    AcceptManifest(url, body, false);
}

void UpdateManager::RequestManifestSignature(const std::string& url, const std::string& body) {
    const std::optional<std::string> signatureUrl =
        ContentAddress::ManifestSignature(PlatformRoot(), latestVersion, ContentAddress::UnixSeconds());
    if (!signatureUrl) {  // the manifest's own address was made from the same version
        OnRequestVersionInfoFail(url, "no signature address");
        return;
    }
    const Engine::Ref<UpdateManager> self(this);
    HttpTool::Instance()->HttpGet(
        *signatureUrl,
        [self, url, body, signatureUrl = *signatureUrl](int, std::string signature) {
            if (self) self->OnManifestSignature(url, body, signatureUrl, signature);
        },
        [self, url, signatureUrl = *signatureUrl](int, std::string error) {
            if (!self) return;
            Log::Error("manifest " + url + " refused: its signature " + signatureUrl + " is missing (" + error + ")");
            self->OnRequestVersionInfoFail(url, "signature missing");
        });
}

void UpdateManager::OnManifestSignature(const std::string& url, const std::string& body,
                                        const std::string& signatureUrl, const std::string& signature) {
    // The configuration was checked when it was read, so the key parses.
    const std::optional<ContentSignature::PublicKey> key = ContentSignature::ParsePublicKey(appConfig.contentPublicKey);
    std::optional<std::string> problem = key ? ContentSignature::VerifyProblem(*key, body, signature)
                                             : std::optional<std::string>("cannot be checked without a key");
    if (problem) {
        Log::Error("manifest " + url + " refused: its signature " + signatureUrl + " " + *problem);
        OnRequestVersionInfoFail(url, "signature wrong");
        return;
    }
    AcceptManifest(url, body, true);
}

void UpdateManager::AcceptManifest(const std::string& url, const std::string& body, bool signedManifest) {
    std::shared_ptr<VersionInfo> info = GloablVersionTool::ToRemoteVersionInfo(body);  // logs the parse error
    if (!info) {
        Log::Error(std::string(BuildConfig::versionFileName) + " " + url + ": not a version manifest");
        OnRequestVersionInfoFail(url, "not a version manifest");
        return;
    }
    if (signedManifest) {
        // An older signed manifest served under a newer version's folder would be a
        // downgrade the signature alone does not catch.
        if (info->version != latestVersion) {
            Log::Error("manifest " + url + " refused: signed for version \"" + ManifestCsv::EscapeForLog(info->version) +
                       "\", fetched for \"" + ManifestCsv::EscapeForLog(latestVersion) + "\"");
            OnRequestVersionInfoFail(url, "version mismatch");
            return;
        }
        // A signed manifest binds every file by SHA-256 as well; one without is not one.
        for (const VersionFileInfoPtr& entry : info->infoList) {
            if (!entry->sha256.empty()) continue;
            Log::Error("manifest " + url + " refused: signed, but \"" + ManifestCsv::EscapeForLog(entry->path) +
                       "\" has no SHA-256 (fifth field)");
            OnRequestVersionInfoFail(url, "no SHA-256");
            return;
        }
    }
    remoteVersionInfo = std::move(info);
    ReportQueue();
}

void UpdateManager::OnRequestVersionInfoFail(const std::string& url, const std::string& error) {
    if (openLog) Log::Info("OnRequestVersionInfoFail");
    try {
        if (curHttpRetryCount >= HttpRetryCount && NextServer("manifest " + url, error)) {
            SendManifestRequest();
            return;
        }
        if (curHttpRetryCount >= HttpRetryCount) {
            Log::Error("manifest " + url + " failed " + std::to_string(curHttpRetryCount + 1) + " times in a row: " +
                       error);
            Report(false, "", 0, EUpdateError::HttpUrlError);
            return;
        }
        ++curHttpRetryCount;
        ScheduleRetry(&UpdateManager::SendManifestRequest);
    } catch (const std::exception& e) {
        Log::Error("OnRequestVersionInfoFail  json error");
        Log::Error(e.what());
        Report(false, "", 0, EUpdateError::JosonError);
    }
}

void UpdateManager::RequestPackageManifest() {
    // Must come before the request, because the answer goes straight on to the comparison in
    // ReportQueue.
    EnsureLocalManifest();
    const std::string url = PackageFileUri(BuildConfig::versionFileName);
    if (openLog) Log::Info("package manifest url = " + url);
    const Engine::Ref<UpdateManager> self(this);
    HttpTool::Instance()->HttpGet(
        url,
        [self, url](int, std::string body) {
            if (self) self->OnPackageManifest(url, true, body);
        },
        [self, url](int, std::string error) {
            if (self) self->OnPackageManifest(url, false, error);
        });
}

// The last argument has two meanings: the manifest text when fetched is true, otherwise the error
// message for the log line.
void UpdateManager::OnPackageManifest(const std::string& url, bool fetched, const std::string& body) {
    std::shared_ptr<VersionInfo> info;
    if (fetched) info = GloablVersionTool::ToRemoteVersionInfo(body);  // logs the parse error
    if (!info) {
        Log::Error(std::string(BuildConfig::versionFileName) + " " + url + ": " +
                   (fetched ? std::string("not a version manifest") : body));
        Report(false, "", 0, EUpdateError::HttpUrlError);
        return;
    }
    remoteVersionInfo = std::move(info);
    ReportQueue();
}

void UpdateManager::EnsureLocalManifest() {
    // Loaded once and then kept, because downloads update this object in memory.
    if (localVersionInfo) return;
    const std::string folder = PathUtil::SavePath();
    if (!folder.empty()) {
        try {
            localVersionInfo = GloablVersionTool::ReadLocalVersion(folder);
        } catch (const std::exception& e) {
            // A read that throws is only logged; control falls through to the empty manifest
            // below, so the check continues.
            Log::Error(std::string("data-folder manifest: ") + e.what());
        }
    }
    if (!localVersionInfo) {
        // Every file then counts as missing; downloads record into this one.
        Log::Warning("no readable data-folder manifest: the check compares with an empty one");
        localVersionInfo = std::make_shared<VersionInfo>();
    }
    GloablVersionTool::localVersionInfo = localVersionInfo;
}

void UpdateManager::SyncVersionTool() const {
    // The version tool diffs its own manifests; they are the ones this manager holds.
    if (localVersionInfo) GloablVersionTool::localVersionInfo = localVersionInfo;
    // A manifest this manager does not hold leaves the tool's own untouched, and
    // MakeDownloadContext falls back on that one.
    if (remoteVersionInfo) GloablVersionTool::remoteVersionInfo = remoteVersionInfo;
}

void UpdateManager::ReportQueue() {
    if (inLobby) {
        if (Callback lobby = OnInLobbyUpdate) lobby();
        return;
    }
    SyncVersionTool();
    needDownLoadSize = 0;  // the total of this check only
    if (appConfig.rollback && remoteVersionInfo && ContentRollback::IsHeldBack(remoteVersionInfo->version)) {
        const std::string current = localVersionInfo ? localVersionInfo->version : std::string();
        Log::Error("content version " + remoteVersionInfo->version + " is held back (it failed to start); staying on " +
                   current);
        needDownLoadQueue.reset();
        Report(false, current, 0, EUpdateError::None);
        return;
    }
    needDownLoadQueue = IsRemoteMode() ? GloablVersionTool::GetNeedDownLoad(needDownLoadSize)
                                       : GloablVersionTool::GetNeedDownLoadWebgl(needDownLoadSize);
    if (needDownLoadQueue) {
        Report(true, remoteVersionInfo->version, needDownLoadSize, EUpdateError::None);
        return;
    }
    if (openLog) Log::Info("needDownLoadQueue == null  不需要下载");
    Report(false, localVersionInfo ? localVersionInfo->version : std::string(), 0, EUpdateError::None);
}

void UpdateManager::Report(bool needUpdate, std::string version, std::uint64_t size, EUpdateError error) {
    // The copy keeps the function alive if the receiver starts another check or calls EnterGame,
    // both of which overwrite the field. Without a receiver the result is dropped.
    if (CheckCallback receiver = OnIsNeedUpdate) receiver(needUpdate, std::move(version), size, error);
}

bool UpdateManager::NextServer(const std::string& what, const std::string& error) {
    if (serverIndex_ + 1 >= contentServers_.size()) return false;
    const std::string& failed = contentServers_[serverIndex_];
    ++serverIndex_;
    remoteUrl = contentServers_[serverIndex_];
    Log::Error("content server " + failed + ": " + what + " failed " + std::to_string(curHttpRetryCount + 1) +
               " times in a row (" + error + "); content server " + remoteUrl + " takes over for the rest of this check");
    curHttpRetryCount = 0;
    return true;
}

void UpdateManager::ScheduleRetry(void (UpdateManager::*retry)()) {
    if (!isActiveAndEnabled()) throw Engine::InvalidOperationError("the update manager is inactive: no retry can run");
    StartTask(RetryAfter(retryHttpCD, retry));
}

Engine::Task UpdateManager::RetryAfter(float seconds, void (UpdateManager::*retry)()) {
    co_await RetryWait(seconds);
    (this->*retry)();
}

// ---- the download ---------------------------------------------------------------------------

DownloadContext UpdateManager::MakeDownloadContext() const {
    DownloadContext c;
    c.platformRoot = PlatformRoot();
    c.latestVersion = latestVersion;
    c.packageMode = !IsRemoteMode();
    c.packageFolder = Engine::Application::streamingAssetsPath();
    c.dataFolder = Engine::Application::persistentDataPath();
    c.localVersionInfo = localVersionInfo ? localVersionInfo : GloablVersionTool::localVersionInfo;
    c.remoteVersionInfo = remoteVersionInfo ? remoteVersionInfo : GloablVersionTool::remoteVersionInfo;
    c.openLog = openLog;
    c.filesPerFrame = appConfig.filesPerFrame;
    c.keepPrevious = appConfig.rollback;
    return c;
}

void UpdateManager::StartUpdate(ProgressCallback progress, Callback onUpdateSuccess, ErrorCallback onUpdateError) {
    downloadProgress = std::move(progress);
    OnUpdateSuccess = std::move(onUpdateSuccess);
    OnUpdateError = std::move(onUpdateError);
    InitDownLoadGame* driver = initDownLoadGame.Get();
    // A driver that is unset or already destroyed is replaced, and the new one is kept for later
    // passes.
    if (!driver) {
        driver = Engine::SceneObject::Create("InitDownLoadGame", transform())->AddComponent<InitDownLoadGame>();
        initDownLoadGame = driver;
    }
    if (!driver->sceneObject()->activeSelf()) driver->sceneObject()->SetActive(true);
    SyncVersionTool();
    // Through the fields, so that EnterGame and Dispose silence a pass that is still running.
    const Engine::Ref<UpdateManager> self(this);
    driver->SetEvent(
        [self] {
            if (!self) return;
            if (Callback done = self->OnUpdateSuccess) done();
        },
        [self](std::uint64_t current, std::uint64_t total) {
            if (!self) return;
            if (ProgressCallback report = self->downloadProgress) report(current, total);
        },
        [self](EUpdateError error) {
            if (!self) return;
            if (ErrorCallback failed = self->OnUpdateError) failed(error);
        });
    // Handlers and context are in place before the start, since the pass depends on both. If the
    // last check found nothing, the driver is still started, with an empty queue.
    driver->SetContext(MakeDownloadContext());
    driver->StartDownLoad(needDownLoadQueue.value_or(VersionFileQueue{}), needDownLoadSize);
}

void UpdateManager::EnterGame() {
    OnIsNeedUpdate = nullptr;
    // downloadProgress and OnUpdateError stay set, so a running pass can still report progress and
    // errors; Dispose clears those as well.
    OnUpdateSuccess = nullptr;
}

}  // namespace Orvane
