/*
 * Plays or clears animations on a skeletal graphic and sends a text label flying through a
 * FlyTool. Awake fills in the label and fly tool references that the other methods test before
 * use.
 */
#include "effects/SkelecionGraphicUtil.h"

#include <utility>

#include "engine/anim/AnimationState.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneObjectInl.h"
#include "engine/core/Transform.h"

namespace Orvane {

namespace {
constexpr int kAnimationTrack = 1;
}  // namespace

void SkelecionGraphicUtil::Awake() {
    if (!times) times = GetComponentInChildren<Engine::RichTextLabel>(true);
    if (!flyTool) flyTool = GetComponentInChildren<FlyTool>(true);
}

void SkelecionGraphicUtil::PauseSkeletonAnimation() {
    if (!skelecionGraphic) return;
    const auto& state = skelecionGraphic->animationState();
    const auto data = skelecionGraphic->GetSkeletonData();
    const int count = data ? data->animationCount() : 0;
    // The inclusive bound matters: with one animation, tracks 0 and 1 are cleared, and 1 is the
    // track PlaySkeletonAnimation uses. Without skeleton data only track 0 is cleared.
    for (int track = 0; track <= count; ++track) state->SetEmptyAnimation(track, 0.0f);
}

void SkelecionGraphicUtil::PlaySkeletonAnimation(const std::string& name) {
    if (!skelecionGraphic) {
        Engine::Debug::Log("skelecionGraphic == null");
        return;
    }
    skelecionGraphic->animationState()->SetAnimation(kAnimationTrack, name, true);
}

void SkelecionGraphicUtil::SetTimes(const std::string& content) {
    if (times) times->SetText(content);
}

void SkelecionGraphicUtil::FlyPos(const Engine::Vector3& tarPos, float time, FlyCallback oncomplate) {
    if (!flyTool) {
        Engine::Debug::LogError("SkelecionGraphicUtil.FlyPos: no FlyTool on " + sceneObject()->name());
        return;
    }
    // The callback captures its own copy of the label reference instead of `this`, and resolves it
    // again on landing, since the label may be gone by then.
    const Engine::Ref<Engine::RichTextLabel> label = times;
    flyTool->FlyPos(flyTool->transform()->position(), tarPos, time, [label, done = std::move(oncomplate)] {
        if (Engine::RichTextLabel* l = label.Get()) {
            l->transform()->SetLocalPosition(Engine::Vector3(0, 0, 0));
            l->SetText("");
        }
        if (done) done();
    });
}

}  // namespace Orvane
