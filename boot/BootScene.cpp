/*
 * Assembles the start-up scene: first the UI root with its scaler, then the boot object, which is
 * handed that scaler and so must come second. The returned struct only points at components
 * attached to the scene's objects.
 */
#include "boot/BootScene.h"

#include "boot/GameLaunch.h"
#include "boot/UpdateManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Orvane {

BootScene CreateBootScene(const BootSceneOptions& options) {
    BootScene scene;
    Engine::SceneObject* ui = Engine::SceneObject::Create("UIRoot", Engine::SceneObject::TransformKind::Rect);
    ui->AddComponent<Engine::Canvas>();
    scene.scaler = ui->AddComponent<Engine::CanvasScaler>();
    scene.scaler->uiScaleMode = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scene.scaler->referenceResolution = options.referenceResolution;
    ui->AddComponent<Engine::GraphicRaycaster>();

    // GameLaunch first: the update manager looks for it on its parent when it wakes.
    Engine::SceneObject* boot = Engine::SceneObject::Create("Boot");
    scene.launch = boot->AddComponent<GameLaunch>();
    // These fields are filled in after AddComponent returns, in time for the start in the next
    // frame but not for code run while the component is added.
    scene.launch->scaler = scene.scaler;
    scene.launch->uiloadingPath = options.uiloadingPath;
    scene.updateManager =
        Engine::SceneObject::Create("UpdateManager", boot->transform())->AddComponent<UpdateManager>();
    return scene;
}

}  // namespace Orvane
