// The first steps of the boot: screen settings and the loading screen.
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/GameLaunch.h"
#include "boot/PathUtil.h"
#include "boot/UIInitLoading.h"
#include "boot/UpdateManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleContent.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"

namespace Orvane {

namespace fs = std::filesystem;
using Engine::Log;

namespace {

// Text that CreateLoading strips from the name of the instantiated screen.
constexpr const char* kClone = "(Clone)";

/// Starts LoadConfig on `launch` with InitGame as its receiver, from the next frame: the
/// new screen's own start runs first, so it cannot undo what the boot shows on it (a local
/// read may complete within the frame it was sent in).
Engine::Task StartLoadConfig(Engine::Ref<GameLaunch> self) {
    co_await Engine::NextFrame{};
    // The launch object can be destroyed during the wait; the reference then tests false and no
    // config load is started.
    if (!self) co_return;
    self->StartTask(UpdateManager::Instance()->LoadConfig([self] {
        // Tested again because the config load may outlive the object that asked for it.
        if (self) self->InitGame();
    }));
}

}  // namespace

void GameLaunch::Start() { StartTask(LaunchStart()); }

void GameLaunch::StartGame() { StartTask(LaunchStart()); }

void GameLaunch::Update() { AssetBundleMgr::Update(); }

// Applies the screen settings in one go, then starts InitLoading as a task of its own. That task
// is not awaited, so this one ends a frame later whether or not the loading screen is up.
Engine::Task GameLaunch::LaunchStart() {
    // Must come before InitLoading, which uses the field as the bundle's file name, while
    // CreateLoading uses it as the template's name.
    if (uiloadingPath.empty()) uiloadingPath = kDefaultLoadingPath;

    // Portrait now; the rotation permissions matter only once something switches the
    // orientation to automatic.
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::Portrait);
    Engine::Screen::SetAutorotateToLandscapeLeft(true);
    Engine::Screen::SetAutorotateToLandscapeRight(true);
    Engine::Screen::SetAutorotateToPortrait(false);
    Engine::Screen::SetAutorotateToPortraitUpsideDown(false);

    // The reference width governs the UI scale.
    if (scaler) {
        scaler->screenMatchMode = Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->matchWidthOrHeight = 0.0f;
    }

    Engine::Screen::SetSleepTimeout(Engine::DeviceProfile::NeverSleep);
    Engine::Application::SetTargetFrameRate(kTargetFrameRate);
    // The boot's tasks run on this component, so its object has to survive scene changes.
    Engine::DontDestroyOnLoad(sceneObject());

    StartTask(InitLoading());
    co_await Engine::NextFrame{};
}

// Prefers a bundle in the data folder and falls back to the shipped one. Both branches make the
// screen first and start the config load afterwards; a failure ends in StopBoot instead, so
// InitGame is not reached.
Engine::Task GameLaunch::InitLoading() {
    // In simulation no screen is made and no config load is started from here.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) co_return;

    // The name is script-writable: it must stay a file inside its folder.
    const std::string name = uiloadingPath;
    const std::optional<fs::path> local = PathUtil::ResolveInside(Engine::Application::persistentDataPath(), name);
    const std::optional<fs::path> shipped = PathUtil::ResolveInside(Engine::Application::streamingAssetsPath(), name);
    if (!local || !shipped) {
        StopBoot("loading screen bundle refused: " + name);
        co_return;
    }

    // With an error code the check does not throw: a missing or unreadable path gives false and
    // leads to the shipped bundle.
    std::error_code ec;
    if (fs::is_regular_file(*local, ec)) {
        Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(local->string());
        if (bundle == nullptr) {
            StopBoot(name + ": the loading screen bundle " + local->string() + " could not be opened");
            co_return;
        }
        const bool created = CreateLoading(*bundle);
        // Done on success and failure alike, but only once CreateLoading has finished with the
        // template; the false argument keeps the assets of the live screen loaded.
        bundle->Unload(false);
        if (!created) {
            // CreateLoading has already logged the exact cause by the time it returns false.
            StopBoot(name + ": the loading screen could not be made", false);
            co_return;
        }
        StartTask(StartLoadConfig(Engine::Ref<GameLaunch>(this)));
        co_await Engine::NextFrame{};
        co_return;
    }

    const std::string uri = PathUtil::FileUri(*shipped);
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
    request->Send();
    co_await request;
    if (request->result() != Engine::WebRequestResult::Success) {
        StopBoot(name + ": " + request->error() + " uri = " + uri);
        co_return;
    }
    // The bundle gets its own copy of the bytes instead of a view into the request's buffer.
    const auto body = request->data();
    Engine::AssetBundle* bundle =
        Engine::AssetBundle::LoadFromMemory(std::vector<std::uint8_t>(body.begin(), body.end()), shipped->string());
    if (bundle == nullptr) {
        StopBoot(name + ": the loading screen bundle " + shipped->string() + " could not be opened");
        co_return;
    }
    if (!CreateLoading(*bundle)) {
        bundle->Unload(false);
        StopBoot(name + ": the loading screen could not be made", false);
        co_return;
    }
    // StartLoadConfig waits a frame before it does anything, so the bundle is unloaded before the
    // config load begins.
    StartTask(StartLoadConfig(Engine::Ref<GameLaunch>(this)));
    bundle->Unload(false);
}

// Looks the template up under the bundle's own file name. The caller keeps ownership of the bundle
// and unloads it whatever the result.
bool GameLaunch::CreateLoading(Engine::AssetBundle& bundle) {
    const std::string name = uiloadingPath;
    const auto* asset = bundle.LoadAsset<Engine::ObjectTemplate>(name);
    if (asset == nullptr) {
        Log::Error(name + ": the loading screen bundle has no template \"" + name + "\"");
        return false;
    }
    Engine::SceneObject* screen = nullptr;
    try {
        screen = Engine::Instantiate(*asset);
    } catch (const std::exception& e) {
        Log::Error(name + ": the loading screen template could not be made: " + e.what());
        return false;
    }
    if (screen == nullptr) {
        Log::Error(name + ": the loading screen template could not be made");
        return false;
    }
    // A missing component is only a warning: the boot goes on with uiLoading empty, so code that
    // uses it must allow for that.
    uiLoading = screen->GetComponent<UIInitLoading>();
    if (!uiLoading) Log::Warning(name + ": the loading screen template has no UIInitLoading");

    std::string objectName = screen->name();
    // Each search starts again from the front until no match is left, so "Loading(Clone)(Clone)"
    // ends as "Loading".
    for (auto at = objectName.find(kClone); at != std::string::npos; at = objectName.find(kClone))
        objectName.erase(at, std::char_traits<char>::length(kClone));
    screen->SetName(objectName);

    Engine::Transform* transform = screen->transform();
    // Parent first, because the position and scale set below are relative to it. Without a scaler
    // the screen has no parent.
    transform->SetParent(scaler ? scaler->transform() : nullptr, false);
    transform->SetLocalPosition(Engine::Vector3(0, 0, 0));
    transform->SetLocalScale(Engine::Vector3(1, 1, 1));
    if (Engine::RectTransform* rect = screen->rectTransform()) {
        // Anchors at opposite corners with zero offsets stretch the screen over its parent: under
        // a 1080 by 1920 parent it measures 1080 by 1920. The offsets are distances from the
        // anchors, so they are set after them.
        rect->SetAnchorMin(Engine::Vector2(0, 0));
        rect->SetAnchorMax(Engine::Vector2(1, 1));
        rect->SetAnchoredPosition(Engine::Vector2(0, 0));
        rect->SetOffsetMin(Engine::Vector2(0, 0));
        rect->SetOffsetMax(Engine::Vector2(0, 0));
        rect->SetLocalScale(Engine::Vector3(1, 1, 1));
    }
    return true;
}

}  // namespace Orvane
