/*
 * Keeps one reel's ordered symbol references and answers index and curve look-ups; Start finds the
 * curve source that GetCurve later reads.
 */
#include "slots/CommonSlotSymbolList.h"

#include <string>

#include "engine/core/SceneObjectInl.h"
#include "engine/core/Transform.h"
#include "slots/SlotErrors.h"

namespace Orvane {

void CommonSlotSymbolList::Start() {
    const Engine::Transform* parent = transform()->parent();
    // A reel near the scene root may lack either ancestor; curveConfig then becomes empty.
    const Engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    curveConfig = grandparent ? grandparent->GetComponent<CommonSlotReelCurveConfig>() : nullptr;
}

CommonSlotSymbol* CommonSlotSymbolList::GetItem(int index) const {
    if (index < 0) {
        SlotError("CommonSlotSymbolList.GetItem", *this, "negative index " + std::to_string(index));
        return nullptr;
    }
    // The negative test above matters here: -1 would pass this comparison and wrap to a huge
    // unsigned index.
    return index < GetLength() ? list[static_cast<std::size_t>(index)].Get() : nullptr;
}

void CommonSlotSymbolList::RemoveAt(int index) {
    if (index < 0) {
        SlotError("CommonSlotSymbolList.RemoveAt", *this, "negative index " + std::to_string(index));
        return;
    }
    // Later symbols move down one index, so remove several from the highest index down.
    if (index < GetLength()) list.erase(list.begin() + index);
}

std::optional<Engine::AnimationCurve> CommonSlotSymbolList::GetCurve(const std::string& name) const {
    if (!curveConfig) return std::nullopt;
    return curveConfig->GetAnimationCurve(name);
}

}  // namespace Orvane
