#include "engine/audio/VoiceTimeline.h"

#include <cmath>

#include "engine/core/Time.h"

namespace Engine {

void VoiceTimeline::Advance(float seconds) {
    if (!playing_ || !(seconds > 0.0f)) return;
    const double reached = static_cast<double>(position_) + seconds;
    // Frame times summed in float fall a hair short of the length they were meant to reach.
    if (reached + kTimeTolerance < length_) {
        position_ = static_cast<float>(reached);
        return;
    }
    if (!loop_) {
        Finish();
        return;
    }
    // A zero-length looping clip stays at 0 and keeps playing.
    position_ = length_ > 0.0f ? static_cast<float>(std::fmod(reached + kTimeTolerance, length_)) : 0.0f;
}

}  // namespace Engine
