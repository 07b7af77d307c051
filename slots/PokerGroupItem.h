#pragma once
// Identity of a card-group item: its scene object's instance id, taken on creation.
// `m_btnBuyBonus` is a marker component the scenes may carry; it has no behaviour.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace Orvane {

class PokerGroupItem : public Engine::Behaviour {
public:
    int pokerGroupItemId = 0;

    int GetID() const { return pokerGroupItemId; }

protected:
    void Awake() override { pokerGroupItemId = sceneObject()->GetInstanceID(); }
};

class m_btnBuyBonus : public Engine::Behaviour {};

}  // namespace Orvane
