/*
 * Switches a reel cell between its static icon and one attached animated child, and drives that
 * child's skeletal animation. AddChild stores the child together with its skeletal graphic, which
 * the pause and play methods then work on; RemoveChild clears both and brings the icon back, so
 * that the next AddChild is accepted. A missing reference is either skipped quietly or logged
 * through SlotError, depending on the method.
 */
#include "slots/Symbol.h"

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimationSet.h"
#include "engine/core/SceneObjectInl.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "slots/SlotErrors.h"

namespace Orvane {

namespace {
constexpr int kAnimationTrack = 1;
}  // namespace

void Symbol::Awake() {
    if (!rect) rect = sceneObject()->rectTransform();
}

void Symbol::SetHight(float xParam, float yParam) {
    (void)xParam;
    if (!rect) {
        SlotError("Symbol.SetHight", *this, "no rect (UI rectangle)");
        return;
    }
    const Engine::Vector2 size = rect->sizeDelta();
    // With symbolMultpl 3 and yParam 150 the height becomes 450. The present width is written back
    // because SetSizeDelta takes both axes at once.
    rect->SetSizeDelta(Engine::Vector2(size.x, static_cast<float>(symbolMultpl) * yParam));
}

Engine::Vector3 Symbol::LocalPosition() const { return transform()->localPosition(); }

void Symbol::SetImage(Engine::Sprite* _sprite) {
    if (!icon) {
        SlotError("Symbol.SetImage", *this, "no icon");
        return;
    }
    icon->SetSprite(_sprite);
    // Has to follow SetSprite: the native size is that of the sprite now shown, and in the reverse
    // order the icon would keep the size of the previous one.
    icon->SetNativeSize();
}

void Symbol::SetBlur(bool blur) {
    (void)blur;
    if (icon) icon->SetMaterial(nullptr);
}

bool Symbol::ChildIsNull() const { return !Alive(child); }

void Symbol::AddChild(Engine::SceneObject* newChild, int layer) {
    // Comes before the null check, so a call without a child on an occupied symbol returns without
    // logging.
    if (Alive(child)) return;
    if (newChild == nullptr) {
        SlotError("Symbol.AddChild", *this, "no child to attach");
        return;
    }
    child = newChild;
    Engine::Transform* t = newChild->transform();
    t->SetParent(transform(), false);
    t->SetLocalPosition(Engine::Vector3(0, 0, 0));
    t->SetLocalScale(Engine::Vector3(1, 1, 1));
    if (icon) icon->sceneObject()->SetActive(false);

    Engine::SkeletonGraphic* graphic = newChild->GetComponent<Engine::SkeletonGraphic>();
    if (!graphic) graphic = newChild->GetComponentInChildren<Engine::SkeletonGraphic>(true);
    skelecionGraphic = graphic;

    Engine::Canvas* canvas = newChild->GetComponentInChildren<Engine::Canvas>(true);
    if (layer == 0) {
        if (canvas) Engine::Destroy(canvas);
        return;
    }
    if (!canvas) canvas = newChild->AddComponent<Engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(layer);
}

void Symbol::RemoveChild() {
    if (icon) icon->sceneObject()->SetActive(true);
    skelecionGraphic.Reset();
    if (Engine::SceneObject* attached = child.Get()) Engine::DestroyImmediate(attached);
    child.Reset();
}

void Symbol::PauseSkeletonAnimation() {
    if (!skelecionGraphic) return;
    const auto data = skelecionGraphic->GetSkeletonData();
    const int count = data ? data->animationCount() : 0;
    const auto& state = skelecionGraphic->animationState();
    // The bound is inclusive: with 3 animations tracks 0 to 3 are emptied, and without skeleton
    // data track 0 alone. From one animation upwards the range takes in kAnimationTrack, the track
    // PlaySkeletonAnimation fills.
    for (int track = 0; track <= count; ++track) state->SetEmptyAnimation(track, 0.0f);
}

void Symbol::PlaySkeletonAnimation(const std::string& name) {
    if (!skelecionGraphic) return;
    PauseSkeletonAnimation();
    skelecionGraphic->animationState()->SetAnimation(kAnimationTrack, name, true);
}

void Symbol::SetBgShowState(bool isShow) {
    if (bg) bg->SetActive(isShow);
}

void Symbol::ShowChild(const std::string& childName) { SetChildActive(childName, true); }
void Symbol::HideChild(const std::string& childName) { SetChildActive(childName, false); }

void Symbol::SetChildActive(const std::string& childName, bool active) {
    if (Engine::Transform* found = transform()->Find(childName)) found->sceneObject()->SetActive(active);
}

}  // namespace Orvane
