/*
 * Lays out a triangular board of pegs and wires each peg to its two successors. Create measures
 * the area, clones the pegs line by line and links them last, because linking finds successors by
 * name and the next line must already exist. These steps share the peg names, the line and
 * position stored in each peg, and the child order under ItemParent, which GetFirstNode relies on.
 */
#include "minigames/PlinkoCreator.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/templates/Instantiate.h"

namespace Orvane {

namespace {
std::string PegName(int line, int position) { return std::to_string(line) + "_" + std::to_string(position); }
}  // namespace

void PlinkoCreator::InitRect() {
    auto* area = dynamic_cast<Engine::RectTransform*>(ItemParent.Get());
    rect = area;
    areaWidth = area ? area->sizeDelta().x : 0.0f;
    areaHight = area ? area->sizeDelta().y : 0.0f;
}

void PlinkoCreator::Create() {
    if (!ItemParent) throw Engine::ArgumentError("PlinkoCreator.ItemParent is not set");
    if (!template_) throw Engine::ArgumentError("PlinkoCreator.template is not set");
    InitRect();
    for (int line = 1; line <= LineCount; ++line) CreateLine(line, 2 * line - 1);
    CreateLink();
}

void PlinkoCreator::CreateLine(int line, int allCount) {
    if (!ItemParent) throw Engine::ArgumentError("PlinkoCreator.ItemParent is not set");
    if (!template_) throw Engine::ArgumentError("PlinkoCreator.template is not set");
    const float half = static_cast<float>(allCount - 1) / 2.0f;
    const float y = areaHight / 2.0f - gapHight * static_cast<float>(line - 1);
    int position = 0;
    for (int slot = 0; slot < allCount; slot += 2) {
        ++position;
        auto* peg = dynamic_cast<PlinkoNode*>(Engine::InstantiateComponent(*template_));
        if (!peg) throw Engine::ArgumentError("PlinkoCreator.template could not be cloned");
        Engine::SceneObject* object = peg->sceneObject();
        object->SetActive(true);
        Engine::Transform* t = peg->transform();
        // Parented first, so that the scale, rotation and position set below are relative to
        // ItemParent.
        t->SetParent(ItemParent.Get(), false);
        t->SetLocalScale({1.0f, 1.0f, 1.0f});
        t->SetLocalRotation(Engine::Quaternion::identity);
        object->SetName(PegName(line, position));
        t->SetLocalPosition({gapWidth * (static_cast<float>(slot) - half), y, 0.0f});
        peg->SetData(line, position);
        if (line == kBonusLine && position == kBonusPosition) {
            peg->isSpecial = true;
            special = t;
            specailNode = peg->GetComponent<PlinkoSpecialNode>();
        }
    }
}

void PlinkoCreator::CreateLink() {
    if (!ItemParent) throw Engine::ArgumentError("PlinkoCreator.ItemParent is not set");
    Engine::Transform* parent = ItemParent.Get();
    const auto pegNamed = [parent](int line, int position) -> PlinkoNode* {
        Engine::Transform* child = parent->Find(PegName(line, position));
        PlinkoNode* peg = child ? child->sceneObject()->GetComponent<PlinkoNode>() : nullptr;
        if (!peg)
            throw Engine::NotFoundError("PlinkoCreator.CreateLink: no peg " + PegName(line, position) + " under '" +
                                        parent->sceneObject()->name() + "'");
        return peg;
    };
    for (int i = 0; i < parent->childCount(); ++i) {
        PlinkoNode* peg = parent->GetChild(i)->sceneObject()->GetComponent<PlinkoNode>();
        // The last line has no successors to look up, and children without a PlinkoNode are passed
        // over. Peg 3_2 gets 4_2 and 4_3.
        if (!peg || peg->column >= LineCount) continue;
        peg->nextLeft = pegNamed(peg->column + 1, peg->row);
        peg->nextRigth = pegNamed(peg->column + 1, peg->row + 1);
    }
}

// The loop reads childCount again after each removal, so it ends only because DestroyImmediate
// takes the child away at once; a deferred destroy would never let it finish.
void PlinkoCreator::Clear() {
    if (!ItemParent) return;
    Engine::Transform* parent = ItemParent.Get();
    while (parent->childCount() > 0) Engine::DestroyImmediate(parent->GetChild(parent->childCount() - 1)->sceneObject());
}

void PlinkoCreator::Run() {
    // Child 0 is the top peg because CreateLine(1, 1) adds 1_1 before any other; reordering the
    // children would start balls elsewhere.
    if (!firstNode && ItemParent && ItemParent->childCount() > 0)
        firstNode = ItemParent->GetChild(0)->sceneObject()->GetComponent<PlinkoNode>();
}

PlinkoNode* PlinkoCreator::GetFirstNode() {
    Run();
    return firstNode.Get();
}

}  // namespace Orvane
