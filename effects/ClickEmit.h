#pragma once
// Starts a ripple on `ripple` at the fixed normalised screen position (x, y) whenever the
// primary pointer (the mouse's first button, or the first finger) goes down in a frame,
// logging "press mouse .". Without a ripple the press is only logged.
#include "effects/RippleEffect.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane {

class ClickEmit : public Engine::Behaviour {
public:
    Engine::Ref<RippleEffect> ripple;
    float x = 0.0f;
    float y = 0.0f;

protected:
    void Update() override;
};

}  // namespace Orvane
