#pragma once
// A keno scene for the ball-draw tests: "UIRoot" with a background layer of x scale 0.5, a
// track of 300 + 500 units (start (0, 0), middle (300, 0), end (300, -500)), an inactive
// 40-unit-wide ball template with a number label and an image, the controller with three
// ball looks from the sprite cache and three colours, and a sound player whose eight game
// channels show each "ballout" played.
#include <memory>
#include <string>
#include <vector>

#include "effects/SoundPlayerManager.h"
#include "engine/EngineTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "minigames/BallController.h"
#include "minigames/BallMovement.h"
#include "minigames/MinigamesTypes.h"
#include "resources/ResourcesManager.h"

namespace MinigamesTest {

class KenoScene : public EngineTest::RuntimeTest {
protected:
    using Controller = Orvane::BallController;
    static constexpr float kStep = 0.02f;  // one frame, one fixed step

    KenoScene() {
        Orvane::RegisterMinigamesTypes();
        Engine::SceneObject* ui = Engine::SceneObject::Create("UIRoot");
        background = Engine::SceneObject::Create("Background", ui->transform())->transform();
        background->SetLocalScale({0.5f, 1.0f, 1.0f});
        // The looks come from the resources cache, so the controller's fetches are answered
        // at once, by exact bundle and asset name.
        auto* resources = Orvane::ResourcesManager::Instance();
        for (int k = 6; k <= 10; ++k) {
            const std::string name = "keno_ball0" + std::to_string(k);
            looks.push_back(std::make_unique<Engine::Sprite>(name, nullptr, Engine::Rect(), Engine::Vector2()));
            resources->AddCatch(Controller::kSpriteBundle, name, "test", looks.back().get());
        }
        MakeSoundPlayer();
        MakeBallTemplate();
        Engine::SceneObject* board = Engine::SceneObject::Create("Keno");
        controller = board->AddComponent<Controller>();
        controller->startPos = Point("Start", 0, 0);
        controller->midPos = Point("Mid", 300, 0);
        controller->endPos = Point("End", 300, -500);
        controller->ballPrefab = ballTemplate;
        controller->ballParent = Engine::SceneObject::Create("Balls")->transform();
        controller->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        controller->rotateSpeed = 90.0f;
    }

    static Engine::Transform* Point(const char* name, float x, float y) {
        Engine::Transform* t = Engine::SceneObject::Create(name)->transform();
        t->SetPosition({x, y, 0});
        return t;
    }

    /// The game channels playing "ballout".
    int SoundsPlaying() const {
        int n = 0;
        for (const auto& channel : player->gameSourceList)
            if (channel->isPlaying() && channel->clip() == releaseSound.get()) ++n;
        return n;
    }

    Orvane::BallMovement* Ball(int i) const {
        Engine::Transform* t = controller->ballParent->Find("ball_" + std::to_string(i));
        return t ? t->sceneObject()->GetComponent<Orvane::BallMovement>() : nullptr;
    }

    Controller* controller = nullptr;
    Engine::Transform* background = nullptr;
    Engine::SceneObject* ballTemplate = nullptr;
    Orvane::SoundPlayerManager* player = nullptr;
    std::vector<std::unique_ptr<Engine::Sprite>> looks;
    std::unique_ptr<Engine::SoundClip> releaseSound;

private:
    void MakeSoundPlayer() {
        Engine::SceneObject* root = Engine::SceneObject::Create("SoundPlayer");
        player = root->AddComponent<Orvane::SoundPlayerManager>();
        for (int i = 0; i < 8; ++i) {
            auto* source = Engine::SceneObject::Create("Game" + std::to_string(i), root->transform())
                               ->AddComponent<Engine::AudioSource>();
            source->playOnAwake = false;
            player->gameSourceList.emplace_back(source);
        }
        releaseSound = std::make_unique<Engine::SoundClip>("assets/sound/ballout.wav", 1, 1000,
                                                           std::vector<std::int16_t>(60000, 0));
        player->AddAudioClip(Controller::kSoundBundle, Controller::kReleaseSound, releaseSound.get());
    }

    void MakeBallTemplate() {
        ballTemplate = Engine::SceneObject::Create("Ball", Engine::SceneObject::TransformKind::Rect);
        static_cast<Engine::RectTransform*>(ballTemplate->transform())->SetSizeDelta({40, 40});
        auto* movement = ballTemplate->AddComponent<Orvane::BallMovement>();
        movement->image = ballTemplate->AddComponent<Engine::Image>();
        movement->numberLabel =
            Engine::SceneObject::Create("Number", ballTemplate->transform())->AddComponent<Engine::RichTextLabel>();
        ballTemplate->SetActive(false);
    }
};

}  // namespace MinigamesTest
