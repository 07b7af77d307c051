#pragma once
// Where one voice stands in its clip, advanced by frame time: the silent back end's
// whole state, and the position the mixer back end reports (SDL_mixer keeps none).
namespace Engine {

class VoiceTimeline {
public:
    VoiceTimeline() = default;
    VoiceTimeline(float length, bool loop) : length_(length > 0.0f ? length : 0.0f), loop_(loop) {}

    /// Moves on by `seconds`; a non-looping voice finishes when it reaches its length.
    void Advance(float seconds);
    void Finish() noexcept { playing_ = false, position_ = 0.0f; }

    bool playing() const noexcept { return playing_; }
    float position() const noexcept { return playing_ ? position_ : 0.0f; }
    float length() const noexcept { return length_; }
    bool loop() const noexcept { return loop_; }
    void SetLoop(bool loop) noexcept { loop_ = loop; }

private:
    float length_ = 0.0f;
    float position_ = 0.0f;
    bool loop_ = false;
    bool playing_ = true;
};

}  // namespace Engine
