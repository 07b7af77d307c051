/*
 * Checks and measures the templates a grid is built from, and undoes an uncommitted build.
 */
#include "slots/ReelGrid.h"

#include "engine/core/RectTransform.h"
#include "slots/SlotErrors.h"

namespace Orvane::ReelGrid {

Build::~Build() {
    // Newest first: a reel is recorded before its symbols, so the symbols go before their reel.
    // References whose object is already gone are skipped.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        if (Engine::SceneObject* object = it->Get()) Engine::DestroyImmediate(object);
}

bool CheckTemplate(std::string_view operation, const Engine::Component& owner, const Engine::Component* candidate,
                   std::string_view field) {
    if (candidate == nullptr || candidate->IsDestroyRequested()) {
        SlotError(operation, owner, "no " + std::string(field));
        return false;
    }
    // RectHeight and RectWidth dereference this rectangle untested, so CreateGrid must pass both
    // templates through here before measuring them.
    if (candidate->sceneObject()->rectTransform() == nullptr) {
        SlotError(operation, owner, std::string(field) + " " + ObjectPath(*candidate) + " has no UI rectangle");
        return false;
    }
    return true;
}

void ParkTemplate(const Engine::Component& owner, Engine::Component& reelTemplate) {
    Engine::Transform* t = reelTemplate.transform();
    t->SetParent(owner.transform(), false);
    reelTemplate.sceneObject()->SetName("Reel_1");
    t->SetLocalPosition(Engine::Vector3(0, 0, 0));
}

float RectHeight(const Engine::Component& component) {
    return component.sceneObject()->rectTransform()->sizeDelta().y;
}

float RectWidth(const Engine::Component& component) {
    return component.sceneObject()->rectTransform()->sizeDelta().x;
}

}  // namespace Orvane::ReelGrid
