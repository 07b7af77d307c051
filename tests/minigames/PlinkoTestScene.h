#pragma once
// A plinko scene for the board and ball tests: "Plinko" holding the board creator and the
// ball creator, its 1600 x 1000 area "Board", an inactive peg template whose left and right
// paths have three waypoints each (the peg, halfway, the successor's place: 100 across and
// 100 down, matching the default gaps), its blink on a child so that the waypoints keep
// their places, an inactive pooled-ball template and the player's ball.
#include <string>

#include "effects/PlayBlink.h"
#include "engine/EngineTestSupport.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "minigames/MinigamesTypes.h"
#include "minigames/PlinkoBall.h"
#include "minigames/PlinkoCreator.h"
#include "minigames/PlinkoNode.h"
#include "minigames/PlinkonBallCreator.h"

namespace MinigamesTest {

class PlinkoScene : public EngineTest::RuntimeTest {
protected:
    static constexpr float kStep = 0.02f;

    PlinkoScene() {
        Orvane::RegisterMinigamesTypes();
        Engine::SceneObject* root = Engine::SceneObject::Create("Plinko");
        creator = root->AddComponent<Orvane::PlinkoCreator>();
        balls = root->AddComponent<Orvane::PlinkonBallCreator>();
        creator->ballCreator = balls;
        Engine::SceneObject* area =
            Engine::SceneObject::Create("Board", root->transform(), Engine::SceneObject::TransformKind::Rect);
        static_cast<Engine::RectTransform*>(area->transform())->SetSizeDelta({1600, 1000});
        creator->ItemParent = area->transform();
        creator->template_ = MakePegTemplate();
        Engine::SceneObject* pooled = Engine::SceneObject::Create("Ball");
        balls->plinkoBall = pooled->AddComponent<Orvane::PlinkoBall>();
        pooled->SetActive(false);
        balls->mineBall = Engine::SceneObject::Create("MyBall")->AddComponent<Orvane::PlinkoBall>();
        balls->moveSpeed = 1000.0f;
    }

    Orvane::PlinkoNode* Peg(int line, int position) const {
        Engine::Transform* t = creator->ItemParent->Find(std::to_string(line) + "_" + std::to_string(position));
        return t ? t->sceneObject()->GetComponent<Orvane::PlinkoNode>() : nullptr;
    }

    /// Steps until every ball is idle (at most `frames` frames); false when they are not.
    bool StepUntilIdle(int frames = 5000) {
        for (int i = 0; i < frames && !balls->IsAllBallIdle(); ++i) runtime.Step(kStep);
        return balls->IsAllBallIdle();
    }

    Orvane::PlinkoCreator* creator = nullptr;
    Orvane::PlinkonBallCreator* balls = nullptr;
    Engine::SceneObject* pegTemplate = nullptr;

private:
    Orvane::PlinkoNode* MakePegTemplate() {
        pegTemplate = Engine::SceneObject::Create("Peg");
        auto* peg = pegTemplate->AddComponent<Orvane::PlinkoNode>();
        Engine::SceneObject* look = Engine::SceneObject::Create("Look", pegTemplate->transform());
        peg->bink = look->AddComponent<Orvane::PlayBlink>();
        for (const float side : {-1.0f, 1.0f}) {
            Orvane::PlinkoNode::Waypoints& path = side < 0 ? peg->leftLines : peg->rightLines;
            for (int i = 0; i < 3; ++i) {
                Engine::SceneObject* point = Engine::SceneObject::Create(
                    (side < 0 ? "L" : "R") + std::to_string(i), pegTemplate->transform());
                point->transform()->SetLocalPosition({side * 50.0f * static_cast<float>(i), -50.0f * static_cast<float>(i), 0});
                path.emplace_back(point);
            }
        }
        peg->left = peg->leftLines.back();
        peg->right = peg->rightLines.back();
        auto* looks = pegTemplate->AddComponent<Orvane::PlinkoSpecialNode>();
        looks->normal = Engine::SceneObject::Create("Normal", pegTemplate->transform());
        looks->special = Engine::SceneObject::Create("Special", pegTemplate->transform());
        pegTemplate->SetActive(false);
        return peg;
    }
};

}  // namespace MinigamesTest
