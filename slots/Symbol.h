#pragma once
// The symbol of the simpler reel model (SlotReelConfig): an icon, a background and at most
// one attached animated child, `symbolMultpl` cells high.
//
// A symbol either shows its icon (no child) or an attached child (icon hidden):
//   AddChild(child, layer)   ignored while a live child is attached; otherwise hangs `child`
//                            at the symbol's origin with scale 1, hides the icon, takes the
//                            child's skeletal graphic (its own, else the first below it) and
//                            sorts it: layer 0 destroys the child's first canvas, any other
//                            layer gives it a canvas (added when it has none) overriding
//                            its parent's sorting with order `layer`
//   RemoveChild()            shows the icon again and destroys the child at once
//   PauseSkeletonAnimation() the empty animation, mix 0, on tracks 0 up to and including
//                            the skeleton data's animation count
//   PlaySkeletonAnimation(n) pauses, then plays n looping on track 1 (an unknown name raises
//                            the skeletal runtime's ArgumentError, the tracks already cleared)
// `rect` defaults to the symbol's own UI rectangle when the scene leaves it unset.
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"

namespace Engine {
class Sprite;
}

namespace Orvane {

class Symbol : public Engine::Behaviour {
public:
    Engine::Ref<Engine::SkeletonGraphic> skelecionGraphic;
    Engine::Ref<Engine::RectTransform> rect;
    int symbolMultpl = 1;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::SceneObject> bg;
    std::string symbolId;
    Engine::Ref<Engine::SceneObject> child;

    /// Height := symbolMultpl x yParam; the width stays (xParam is not used).
    void SetHight(float xParam, float yParam);
    Engine::Vector3 LocalPosition() const;
    /// The icon shows `sprite` at the sprite's native size.
    void SetImage(Engine::Sprite* _sprite);
    /// The icon's material back to the default (the argument is not used).
    void SetBlur(bool blur);
    bool ChildIsNull() const;
    void AddChild(Engine::SceneObject* child, int layer);
    void RemoveChild();
    void PauseSkeletonAnimation();
    void PlaySkeletonAnimation(const std::string& name);
    void SetChildLayer() {}
    void SetBgShowState(bool isShow);
    /// Activates / deactivates the object at `childName` (a name or "a/b" path below the
    /// symbol); nothing when there is none.
    void ShowChild(const std::string& childName);
    void HideChild(const std::string& childName);

protected:
    void Awake() override;

private:
    void SetChildActive(const std::string& childName, bool active);
};

}  // namespace Orvane
