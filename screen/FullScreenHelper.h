#pragma once
// A background 1.2 times the screen: when created it takes its UI rectangle and applies
// SetToFullScreen(); every frame it applies it again while isActiveInUpdate is set.
// SetToFullScreen(): both anchors (0.5, 0.5), size 1.2 x the screen's width and height.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"

namespace Orvane {

class FullScreenHelper : public Engine::Behaviour {
public:
    static constexpr float kScale = 1.2f;

    bool isActiveInUpdate = false;
    Engine::Ref<Engine::RectTransform> rt;

    void SetToFullScreen();

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Orvane
