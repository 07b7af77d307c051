/*
 * Sets the draw order, visibility and tint of one skeletal animation and the particle systems and
 * canvases grouped with it. The public order and visibility methods mostly forward a list to the
 * file-local SetOrder and SetActive overloads, which skip empty references. Skeleton changes do
 * nothing when no animation is set.
 */
#include "effects/SkeletonParam.h"

#include <memory>
#include <utility>

#include "engine/anim/Renderer.h"
#include "engine/anim/Skeleton.h"
#include "engine/math/Color.h"
#include "engine/tween/DOTween.h"

namespace Orvane {

namespace {

void SetOrder(const SkeletonParam::List<Engine::ParticleSystem>& systems, int order) {
    for (const auto& ref : systems)
        if (Engine::ParticleSystem* system = ref.Get()) system->renderer()->sortingOrder = order;
}

void SetOrder(const SkeletonParam::List<Engine::Canvas>& canvases, int order) {
    for (const auto& ref : canvases)
        if (Engine::Canvas* canvas = ref.Get()) canvas->SetSortingOrder(order);
}

// Switches the whole scene object, so other components on it are affected along with the particle
// system.
void SetActive(const SkeletonParam::List<Engine::ParticleSystem>& systems, bool active) {
    for (const auto& ref : systems)
        if (Engine::ParticleSystem* system = ref.Get()) system->sceneObject()->SetActive(active);
}

/// The skeleton of a set skeletal animation, or null.
Engine::Skeleton* SkeletonOf(const Engine::Ref<Engine::SkeletonAnimation>& anim) {
    return anim ? anim->skeleton().get() : nullptr;
}

}  // namespace

// Adds a MeshRenderer when the animation's object has none, so the order has somewhere to be
// stored.
void SkeletonParam::SetSkeletonOrder(int order) {
    if (!skeletonAnim) return;
    Engine::MeshRenderer* renderer = skeletonAnim->GetComponent<Engine::MeshRenderer>();
    if (renderer == nullptr) renderer = skeletonAnim->sceneObject()->AddComponent<Engine::MeshRenderer>();
    renderer->sortingOrder = order;
}

// The particle systems are reordered even when skeletonAnim is unset, because SetSkeletonOrder
// then simply returns.
void SkeletonParam::SetOrderinLayer(int order) {
    SetSkeletonOrder(order);
    SetOrder(particleSystems, order - kParticlesBelowSkeleton);
}

void SkeletonParam::SetOrderinLayerSame(int order) {
    SetSkeletonOrder(order);
    SetOrder(particleSystems, order);
}

// Leaves the skeleton's order alone; a later SetOrderinLayer or SetOrderinLayerSame overwrites the
// value set here.
void SkeletonParam::SetEffectLayer(int order) { SetOrder(particleSystems, order); }
void SkeletonParam::SetEffectHigher(int order) { SetOrder(particleSystemsHiger, order); }
void SkeletonParam::SetCanvasLayer(int order) { SetOrder(canvasList, order); }
void SkeletonParam::SetTopCanvas(int order) { SetOrder(topCanvasList, order); }

void SkeletonParam::HideEffect() { SetActive(particleSystems, false); }
void SkeletonParam::ShowEffect() { SetActive(particleSystems, true); }
void SkeletonParam::HideHigherEffect() { SetActive(particleSystemsHiger, false); }
void SkeletonParam::ShowHigherEffect() { SetActive(particleSystemsHiger, true); }

// Goes through inactive and back within one call, so systems that were hidden beforehand also end
// up active.
void SkeletonParam::ReShowEffect() {
    HideEffect();
    ShowEffect();
}

void SkeletonParam::ReShowHigerEffect() {
    HideHigherEffect();
    ShowHigherEffect();
}

// Jumps to alpha `value` at once, then tweens to `target` over `time`. Without a skeleton it
// returns early and `callback` never runs.
void SkeletonParam::SetSkeletonAlpha(float value, float target, float time, Engine::Ease ease,
                                     std::function<void()> callback) {
    Engine::Skeleton* skeleton = SkeletonOf(skeletonAnim);
    if (skeleton == nullptr) return;
    skeleton->a = value;
    // The tween outlives this call, so its lambdas hold a copy of the reference and look the
    // skeleton up at each step instead of keeping the raw pointer.
    const Engine::Ref<Engine::SkeletonAnimation> anim = skeletonAnim;
    auto getter = [anim] {
        const Engine::Skeleton* s = SkeletonOf(anim);
        return s ? s->a : 0.0f;
    };
    auto setter = [anim](float alpha) {
        if (Engine::Skeleton* s = SkeletonOf(anim)) s->a = alpha;
    };
    // The target ties the tween to the animation, so DOTween operations that select by target can
    // find it. An empty callback is replaced by one that does nothing.
    Engine::DOTween::To(getter, setter, target, time)
        ->SetTarget(skeletonAnim.Get())
        ->SetEase(ease)
        ->OnComplete(callback ? std::move(callback) : [] {});
}

// The colour passed carries alpha 1, not the alpha that SetSkeletonAlpha last wrote.
void SkeletonParam::SetSkeletonColorGray() {
    if (Engine::Skeleton* skeleton = SkeletonOf(skeletonAnim)) skeleton->SetColor(Engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

void SkeletonParam::SetSkeletonColorWhite() {
    if (Engine::Skeleton* skeleton = SkeletonOf(skeletonAnim)) skeleton->SetColor(Engine::Color::white);
}

}  // namespace Orvane
