#pragma once
// One themed cell: a slot for an animated child whose SkelecionGraphicUtil (on the child's
// own object) receives the animation, label and flight requests.
//
// Every operation but AddChild does nothing while `skeleton` is not alive.
//   AddChild(c)     skeleton := c (none empties the symbol without touching the old child);
//                   c hangs under skeletonParent at its origin, scale 1, no rotation
//   PlaySkeletonAnimation(n)  the utility's; any error on the way is dropped unlogged
//   PauseSkeletonAnimation(), SetTimes(s), FlyPos(p, t, cb)  the utility's; a child without
//                   one raises NotFoundError naming the symbol's path
//   SetOrder(o)     the first canvas on active objects from this symbol down overrides its
//                   parent's sorting with order o (nothing without a canvas)
#include <string>

#include "effects/FlyTool.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"

namespace Orvane {

class SkelecionGraphicUtil;
class ThalorReelCreator;

class ThalorSymbol : public Engine::Behaviour {
public:
    Engine::Ref<ThalorReelCreator> creator;
    int index = -1;
    int symbolId = 0;
    Engine::Ref<FlyTool> tool;
    Engine::Ref<Engine::Transform> skeletonParent;
    Engine::Ref<Engine::Transform> skeleton;
    Engine::Ref<Engine::Image> icon;

    void AddChild(Engine::Transform* _child);
    void PlaySkeletonAnimation(const std::string& animationName);
    void PauseSkeletonAnimation();
    void SetOrder(int order);
    void SetTimes(const std::string& content);
    void FlyPos(const Engine::Vector3& tarPos, float time, FlyCallback oncomplate);

private:
    /// The child's utility; null when the symbol is empty. Raises when a live child lacks one.
    SkelecionGraphicUtil* Utility(const char* operation) const;
};

}  // namespace Orvane
