#include "app/HostRun.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/Display.h"
#include "app/HostFolders.h"
#include "app/HostTypes.h"
#include "app/InputScript.h"
#include "app/LaunchArguments.h"
#include "app/ProgressLine.h"
#include "boot/BootScene.h"
#include "boot/GameLaunch.h"
#include "boot/InitDownLoadGame.h"
#include "boot/UpdateManager.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/FramePacer.h"
#include "engine/render/RenderBackend.h"
#include "engine/web/WebService.h"
#include "engine/render/RenderSystem.h"
#include "engine/templates/TemplateReference.h"
#include "engine/text/LogViewer.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"
#include "script/bind/ApiText.h"
#include "script/bind/LuaLsStubs.h"
#include "services/AttributionStart.h"
#include "services/FireBaseMgr.h"

namespace Orvane::App {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenshotFrames = 120;
constexpr int kExitBootStopped = 1;
constexpr int kExitUpdateFailed = 3;
constexpr int kExitScriptsFailed = 4;

// Returns the code it is given so that callers can report and leave in one statement.
int Fail(const std::string& reason, int code = 1) {
    std::fprintf(stderr, "orvane: %s\n", reason.c_str());
    return code;
}

// The error's name as scripts see it (the registered enumeration).
std::string UpdateErrorName(EUpdateError error) {
    // Falls back to the number when the enumeration is not registered or has no entry for the
    // value.
    if (const Engine::TypeInfo* type = Engine::Registry::Instance().Find<EUpdateError>())
        for (const Engine::EnumValueInfo& value : type->EnumValues())
            if (value.value == static_cast<std::int64_t>(error)) return value.name;
    return std::to_string(static_cast<int>(error));
}

// What the terminal line shows each frame: the copy, else a running download pass. A pass
// that has just ended is shown once more, complete, before the line moves on.
class BootProgressSampler {
public:
    ProgressSample Next(const GameLaunch& launch) {
        ProgressSample sample;
        if (launch.status.copy.running) {
            sample.phase = ProgressSample::Phase::Copy;
            sample.filesDone = launch.status.copy.done;
            sample.filesTotal = launch.status.copy.total;
            sample.bytesDone = launch.status.copy.bytes;
        } else if (const InitDownLoadGame* download = Download()) {
            if (!download->needDownLoadDict.empty()) {
                sample.phase = ProgressSample::Phase::Download;
                sample.filesTotal = static_cast<int>(download->needDownLoadQueue.size());
                sample.filesDone = static_cast<int>(download->storedFiles);
                sample.bytesDone = download->curDownLoadSize + download->bytesInFlight();
                sample.bytesTotal = download->needDownLoadSize;
            } else if (last_.phase == ProgressSample::Phase::Download) {
                sample = last_;  // every file of the pass has reported: count what was stored
                sample.filesDone = static_cast<int>(download->storedFiles);
                sample.bytesDone = download->curDownLoadSize;
                last_ = {};
                return sample;
            }
        }
        last_ = sample;
        return sample;
    }

private:
    static const InitDownLoadGame* Download() {
        UpdateManager* manager = UpdateManager::CurrentInstance();  // never makes one
        return manager ? manager->initDownLoadGame.Get() : nullptr;
    }

    ProgressSample last_;
};

// Checks a folder argument; "" when it is usable.
std::string CheckFolder(const char* what, const std::string& folder, bool create) {
    // The system's reason when there is one (another user's folder: "Permission denied").
    std::error_code made;
    if (create) fs::create_directories(folder, made);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    const std::error_code& why = made ? made : ec;
    return std::string(what) + (why ? " cannot be used: " + folder + ": " + why.message() : " not found: " + folder);
}

// Why the scripts failed to start, or "" (not yet started, or running).
std::string ScriptStartError() {
    const LuaManager* lua = LuaManager::CurrentInstance();  // never makes one
    return lua ? lua->startError : std::string();
}

bool ScriptsStarted() {
    const LuaManager* lua = LuaManager::CurrentInstance();
    return lua && lua->gameStarted;
}

// A window's log viewer. It starts active so that the update manager finds it by name and
// switches it as the configuration's openLog says; it is shown again when the scripts fail to
// start, so that the error is on screen (it keeps every line from its creation on).
Engine::Ref<Engine::SceneObject> CreateLogViewer() {
    Engine::SceneObject* viewer = Engine::SceneObject::Create(Engine::LogViewer::kObjectName);
    viewer->AddComponent<Engine::LogViewer>();
    Engine::DontDestroyOnLoad(viewer);
    return Engine::Ref<Engine::SceneObject>(viewer);
}

}  // namespace

int RunHost(const CommandLine& options) {
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    Engine::Log::SetMinLevel(options.logLevel);

    auto device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    if (!options.device.empty()) {
        std::string error;
        auto parsed = Engine::DeviceProfile::Parse(options.device, &error);
        if (!parsed) return Fail(error, 2);
        *device = *parsed;
    }

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.device = device;
    if (!options.api) {
        const std::string package = options.packageFolder.empty() ? DefaultPackageFolder() : options.packageFolder;
        const std::string data = options.dataFolder.empty() ? DefaultDataFolder() : options.dataFolder;
        for (const std::string& problem : {CheckFolder("package folder", package, false),
                                           CheckFolder("data folder", data, true),
                                           options.simulateFolder.empty()
                                               ? std::string()
                                               : CheckFolder("--simulate folder", options.simulateFolder, false)})
            if (!problem.empty()) return Fail(problem);
        runtimeOptions.packageFolder = fs::absolute(package);
        runtimeOptions.dataFolder = fs::absolute(data);
    }

    // Logs go to the terminal (below the progress line) and to the data folder.
    auto progress = std::make_shared<ProgressLine>(stderr, isatty(fileno(stderr)) != 0);
    Engine::Log::AddSink(std::make_shared<ConsoleLogSink>(progress));
    if (!options.api)
        Engine::Log::AddSink(std::make_shared<Engine::FileLogSink>((runtimeOptions.dataFolder / "orvane.log").string()));

    Engine::Runtime runtime(std::move(runtimeOptions));
    Engine::AddBundleSceneSource(runtime.scenes());  // scenes packed in bundles load by name
    if (!options.caFile.empty()) runtime.web().SetCaFile(fs::absolute(options.caFile).string());
    RegisterHostTypes();
    if (options.api) {
        const Engine::Registry& registry = Engine::Registry::Instance();
        const std::string text = options.apiFormat == "luals"       ? Orvane::Bind::WriteLuaLsStubs(registry)
                                 : options.apiFormat == "templates" ? Engine::WriteTemplateReference(registry)
                                                                    : Orvane::Bind::WriteScriptApi(registry);
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    LaunchArguments::Set(options.scriptArgs);

    std::optional<InputScript> input;
    if (!options.inputFile.empty()) {
        std::string error;
        input = InputScript::Load(options.inputFile, error);
        if (!input) return Fail(error, 2);
    }

    const int fps = device->targetFrameRate > 0 ? device->targetFrameRate : 60;
    const float dt = 1.0f / static_cast<float>(fps);
    // A window or a headless run goes on until the app quits unless a budget is given; a
    // screenshot is taken of the last frame of a budget.
    std::optional<long long> budget;
    if (options.frames) budget = *options.frames;
    if (options.seconds) budget = static_cast<long long>(std::ceil(*options.seconds * fps));
    if (options.display == DisplayMode::Screenshot && !budget) budget = kScreenshotFrames;

    DisplayChoice display = ChooseDisplay(options, *device, budget.value_or(kScreenshotFrames));
    if (!display.error.empty()) return Fail(display.error);
    const bool drawing = display.backend != nullptr;
    if (drawing) runtime.Subsystem<Engine::RenderSystem>().SetBackend(std::move(display.backend));

    const bool simulate = !options.simulateFolder.empty();
    if (simulate) {
        AssetBundleMgr::SimulateAssetBundleInEditor = true;
        LuaManager::simulationScriptsFolder = fs::absolute(options.simulateFolder).string();
        // Nothing is copied or downloaded: bundles come straight from the package.
        AssetBundleMgr::LoadABPath = Engine::Application::streamingAssetsPath();
    }
    const BootScene boot = CreateBootScene();
    InstallAttributionStart(*boot.updateManager);
    const Engine::Ref<GameLaunch> launch(boot.launch);

    Engine::Ref<Engine::SceneObject> logViewer;
    if (display.interactive) logViewer = CreateLogViewer();

    int exitCode = 0;
    BootProgressSampler sampler;
    Engine::FramePacer pacer(fps);
    // Frames keep the device's pace in real time unless --fast asks for simulated time
    // (a window always keeps it).
    const bool paced = display.interactive || !options.fast;
    double runTime = 0;
    bool startErrorShown = false;
    std::optional<std::string> pushMessage = options.pushMessage;  // delivered once the scripts run
    long long i = 0;
    for (; (!budget || i < *budget) && !runtime.quitRequested(); ++i) {
        const float frameTime = paced ? pacer.WaitForNextFrame() : dt;
        runTime += frameTime;
        if (input) input->Apply(i + 1, runTime, runtime.input());
        runtime.Step(frameTime);
        if (drawing) FollowOrientation(*runtime.Subsystem<Engine::RenderSystem>().backend(), *device);
        if (!launch) break;
        if (simulate && i == 0) {
            // The boot stops at its first step when simulating: read the configuration and
            // start the game here.
            launch->StartTask(UpdateManager::Instance()->LoadConfig([launch] {
                if (launch) launch->InitGame();
            }));
        }
        if (!display.interactive) {
            progress->Update(sampler.Next(*launch));
            if (!paced) std::this_thread::yield();  // unpaced frames: leave the workers their share
        }
        if (launch->status.stopped) {
            exitCode = kExitBootStopped;
            break;
        }
        if (!display.interactive && launch->status.errorShown) {
            exitCode = kExitUpdateFailed;
            break;
        }
        const std::string startError = ScriptStartError();
        if (!startError.empty() && !display.interactive) {
            exitCode = kExitScriptsFailed;
            break;
        }
        if (pushMessage && ScriptsStarted()) FireBaseMgr::Instance()->OnReceivedMessage(*std::exchange(pushMessage, std::nullopt));
        if (logViewer && !startError.empty() && !startErrorShown) logViewer->SetActive(true);
        startErrorShown = !startError.empty();
    }
    const bool budgetEnded = budget && i >= *budget && !runtime.quitRequested();
    progress->Finish();
    runtime.SendApplicationQuit();
    if (options.display == DisplayMode::Screenshot) {
        Engine::RenderBackend* backend = runtime.Subsystem<Engine::RenderSystem>().backend();
        // The scripts quit before the chosen frame: the last frame drawn is the picture.
        if (backend && !backend->screenshotWritten() && backend->screenshotError().empty())
            backend->WriteScreenshotOfLastFrame();
        if (backend && !backend->screenshotWritten())
            return Fail(backend->screenshotError().empty() ? "no screenshot was written" : backend->screenshotError());
    }
    std::string ran = "orvane: ran " + std::to_string(Engine::Time::frameCount()) + " frames" +
                      (display.interactive ? " in a window"
                       : drawing           ? " off-screen"
                                           : " headless") +
                      (paced ? "" : " (--fast: simulated time)");
    if (budgetEnded && !ScriptsStarted() && exitCode == 0)
        ran += "; the frame budget ended before the scripts started";
    Engine::Log::Info(ran);
    if (exitCode == kExitBootStopped) return Fail("the boot stopped: " + launch->status.stopReason, exitCode);
    if (exitCode == kExitUpdateFailed)
        return Fail(std::string("the update failed (") + UpdateErrorName(launch->status.error) +
                        "); a headless run has no one to confirm the retry",
                    exitCode);
    if (exitCode == kExitScriptsFailed)
        return Fail("the scripts failed to start: " + ScriptStartError() + " (the error is logged above)", exitCode);
    return runtime.exitCode();
}

}  // namespace Orvane::App
