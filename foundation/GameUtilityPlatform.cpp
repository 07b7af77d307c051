// The platform, scene and pointer queries of GameUtility.
#include <filesystem>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "foundation/GameUtility.h"

std::string GameUtility::GetPlatform() {
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::Android: return "Android";
        case Engine::RuntimePlatform::IPhonePlayer: return "IOS";
        default: return "Windows";
    }
}

bool GameUtility::IsMobile() { return Engine::Application::isMobilePlatform(); }

// The cast passes the enum's numeric values straight to callers, so they must stay in step with
// the 0, 1, 2 documented for this method.
int GameUtility::GetInternet() { return static_cast<int>(Engine::Application::internetReachability()); }

void GameUtility::NeverSleep() { Engine::Screen::SetSleepTimeout(Engine::DeviceProfile::NeverSleep); }

namespace {

// May be null when the runtime has no UI queries; FirstTouchOverUi checks for that.
const Engine::UiPointerQueries* UiQueries() { return Engine::Runtime::Current().uiPointerQueries(); }

bool FirstTouchOverUi() {
    const Engine::UiPointerQueries* ui = UiQueries();
    if (ui == nullptr || Engine::Input::touchCount() == 0) return false;
    // The UI is asked by finger id, which need not equal the touch's index 0.
    return ui->IsPointerOverUI(Engine::Input::GetTouch(0).fingerId);
}

}  // namespace

bool GameUtility::IsPointerOverSceneObject() { return FirstTouchOverUi(); }

bool GameUtility::GetPointerOverSceneObject(Engine::Ref<Engine::SceneObject>& pressObject) {
    // Cleared first so that every false return leaves none behind.
    pressObject = nullptr;
    if (!FirstTouchOverUi()) return false;
    const Engine::Vector2 at =
        Engine::Input::touchCount() > 0 ? Engine::Input::GetTouch(0).position : Engine::Vector2(0, 0);
    // UiQueries() is not checked again: FirstTouchOverUi returns true only after finding it
    // non-null.
    Engine::SceneObject* hit = UiQueries()->RaycastTopmost(at);
    if (hit == nullptr) return false;
    pressObject = hit;
    return true;
}

Engine::Transform* GameUtility::FindChildRecursion(Engine::Transform* parent, const std::string& name) {
    if (parent == nullptr) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::Transform* child = parent->GetChild(i);
        if (child->name() == name) return child;
        // A child's whole subtree is searched before its next sibling, so with children A (holding
        // X) and X, the X under A is returned.
        if (Engine::Transform* found = FindChildRecursion(child, name)) return found;
    }
    return nullptr;
}

std::optional<std::string> GameUtility::FullPathToAssetPath(const std::string& full_path) {
    const std::string path = FormatToEnginePath(full_path);
    std::string dataPath = FormatToEnginePath(Engine::Application::dataPath());
    while (!dataPath.empty() && dataPath.back() == '/') dataPath.pop_back();
    if (dataPath.empty() || path.compare(0, dataPath.size(), dataPath) != 0) return std::nullopt;
    return std::string(AssetsFolderName) + path.substr(dataPath.size());
}
