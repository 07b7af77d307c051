#pragma once
// Keeps a skeletal animation, its particle effects and its canvases in drawing order,
// shows and hides the effects, and fades or tints the skeleton. Every field is set in the
// scene; the host uses skeletonAnim, particleSystems, canvasList, topCanvasList and
// particleSystemsHiger, the others are references for the scripts. Entries that are none
// are skipped; without a skeleton the skeleton's part of an operation is skipped.
//
//   SetOrderinLayer(order)      skeleton at order, particleSystems at order - 2
//   SetOrderinLayerSame(order)  skeleton and particleSystems at order
//   SetEffectLayer / SetEffectHigher (order)   particleSystems / particleSystemsHiger
//   SetCanvasLayer / SetTopCanvas (order)      canvasList / topCanvasList sorting orders
//   Hide/Show(Higher)Effect     deactivate / activate the effects' objects; ReShow...
//                               hides then shows them (which restarts the particles)
//   SetSkeletonAlpha(value, target, time, ease, callback)
//                               alpha = value now, then a tween to target over `time`
//                               that calls `callback` at the end (the tween dies with the
//                               skeleton); without a skeleton nothing happens and the
//                               callback is not called
//   SetSkeletonColorGray / White  colour (0.5, 0.5, 0.5, 1) / white
#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvane {

class SkeletonParam : public Engine::Behaviour {
public:
    static constexpr int kParticlesBelowSkeleton = 2;

    template <class T>
    using List = std::vector<Engine::Ref<T>>;

    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::SkeletonAnimation> skeletonAnim;
    List<Engine::ParticleSystem> particleSystems;
    List<Engine::Canvas> canvasList;
    List<Engine::Image> images;
    List<Engine::Canvas> topCanvasList;
    List<Engine::ParticleSystem> particleSystemsHiger;
    Engine::Ref<Engine::Animator> animator2;
    List<Engine::Text> texts;
    List<Engine::RichTextLabel> richLabels;
    List<Engine::Button> buttons;
    List<Engine::SceneObject> objs;

    void SetOrderinLayer(int order);
    void SetOrderinLayerSame(int order);
    void SetEffectLayer(int order);
    void SetEffectHigher(int order);
    void SetCanvasLayer(int order);
    void SetTopCanvas(int order);
    void HideEffect();
    void ShowEffect();
    void HideHigherEffect();
    void ShowHigherEffect();
    void ReShowEffect();
    void ReShowHigerEffect();
    void SetSkeletonAlpha(float value, float target, float time, Engine::Ease ease, std::function<void()> callback);
    void SetSkeletonColorGray();
    void SetSkeletonColorWhite();

private:
    void SetSkeletonOrder(int order);
};

}  // namespace Orvane
