/*
 * Keeps one animated child per cell and forwards animation, label and flight requests to the
 * SkelecionGraphicUtil on it. AddChild sets the skeleton reference that the other methods depend
 * on; Utility turns it into the helper, giving null for an empty cell and raising when a live
 * child has none. PlaySkeletonAnimation swallows that error, while the pause, label and flight
 * calls let it reach their caller.
 */
#include "slots/ThalorSymbol.h"

#include <exception>
#include <utility>

#include "effects/SkelecionGraphicUtil.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneObjectInl.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "slots/SlotErrors.h"
#include "slots/ThalorReelCreator.h"

namespace Orvane {

void ThalorSymbol::AddChild(Engine::Transform* _child) {
    // Tested before skeleton is assigned, so a refused child leaves the previous one in place. A
    // null child passes the test, which lets a cell be emptied even without a skeletonParent.
    if (_child != nullptr && !skeletonParent) {
        SlotError("ThalorSymbol.AddChild", *this, "no skeletonParent to hang the child under");
        return;
    }
    skeleton = _child;
    if (_child == nullptr) return;
    _child->SetParent(skeletonParent.Get(), false);
    _child->SetLocalPosition(Engine::Vector3(0, 0, 0));
    _child->SetLocalScale(Engine::Vector3(1, 1, 1));
    _child->SetLocalRotation(Engine::Quaternion::identity);
}

SkelecionGraphicUtil* ThalorSymbol::Utility(const char* operation) const {
    if (!Alive(skeleton)) return nullptr;
    auto* util = skeleton->sceneObject()->GetComponent<SkelecionGraphicUtil>();
    if (util == nullptr)
        throw Engine::NotFoundError(std::string(operation) + ": " + ObjectPath(*this) + ": the child " +
                                    skeleton->sceneObject()->name() + " has no SkelecionGraphicUtil");
    return util;
}

void ThalorSymbol::PlaySkeletonAnimation(const std::string& animationName) {
    try {
        if (SkelecionGraphicUtil* util = Utility("ThalorSymbol.PlaySkeletonAnimation"))
            util->PlaySkeletonAnimation(animationName);
    } catch (const std::exception&) {
        // Dropped on purpose: a missing utility or animation leaves the symbol as it was.
    }
}

void ThalorSymbol::PauseSkeletonAnimation() {
    if (SkelecionGraphicUtil* util = Utility("ThalorSymbol.PauseSkeletonAnimation")) util->PauseSkeletonAnimation();
}

void ThalorSymbol::SetOrder(int order) {
    if (!Alive(skeleton)) return;
    // The search starts at the symbol's own object and not at skeleton, so the canvas found need
    // not belong to the child.
    if (auto* canvas = sceneObject()->GetComponentInChildren<Engine::Canvas>(false)) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
    }
}

void ThalorSymbol::SetTimes(const std::string& content) {
    if (SkelecionGraphicUtil* util = Utility("ThalorSymbol.SetTimes")) util->SetTimes(content);
}

void ThalorSymbol::FlyPos(const Engine::Vector3& tarPos, float time, FlyCallback oncomplate) {
    if (SkelecionGraphicUtil* util = Utility("ThalorSymbol.FlyPos")) util->FlyPos(tarPos, time, std::move(oncomplate));
}

}  // namespace Orvane
