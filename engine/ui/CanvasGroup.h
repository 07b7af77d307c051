#pragma once
// Alpha and interaction settings for a subtree: alpha multiplies down the tree,
// interactable and blocksRaycasts combine with AND; a group with ignoreParentGroups
// stops the combination at itself.
#include "engine/core/Behaviour.h"

namespace Engine {

class SceneObject;

class CanvasGroup : public Behaviour {
public:
    CanvasGroup() = default;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

/// The combined effect of the enabled canvas groups on an object and its ancestors.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState CombinedGroupState(const SceneObject& object);

}  // namespace Engine
