#pragma once
// A sound-level display: the children of this component's object are its bars, and each
// Play() sends every bar to a new random height.
//
// Play() starts, for every child that has a UI rectangle, a 0.2 s tween of the rectangle's
// size to (21, h) with h a whole number drawn from 23 to 89 by the engine's random
// (children without a UI rectangle are skipped). PlayEffect() calls Play() at once and
// then every 0.2 s of scaled time, as the repeating invocation "Play" of this component;
// calling it again restarts that cycle. StopEffect() cancels the cycle; tweens already
// running finish.
#include "engine/core/Behaviour.h"

namespace Orvane {

class SoundWaveEffect : public Engine::Behaviour {
public:
    static constexpr float kInterval = 0.2f;  // seconds, also each tween's duration
    static constexpr float kBarWidth = 21.0f;
    static constexpr int kMinHeight = 23;  // inclusive
    static constexpr int kHeightEnd = 90;  // exclusive

    void PlayEffect();
    void StopEffect();
    void Play();
};

}  // namespace Orvane
