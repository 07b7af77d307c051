#pragma once
// The particle-system stand-in: the play state and time of an emitter, with no particles.
//
// A playing system's time advances with the scaled frame time x simulationSpeed; after
// `duration` a looping system starts over and another one stops. Play/Stop/Pause/Clear/
// Simulate act on the system and, with `withChildren`, on every particle system below it
// (inactive ones included). Play resumes a paused system, starts a stopped one from time
// 0 and leaves a playing one alone; a system on an inactive object does not start.
// Stop ends the emission and rewinds to time 0. Simulate(t, withChildren, restart) (with
// restart: from time 0) moves the time on by t and leaves the system paused, as the
// usual engine does; Simulate(0, true, true) then Play() restarts from time 0.
// playOnAwake (default true) plays from time 0 whenever the object becomes active;
// deactivation stops and clears it. The drawing order lives in renderer().sortingOrder.
#include <vector>

#include "engine/anim/Renderer.h"
#include "engine/core/Behaviour.h"

namespace Engine {

class ParticleSystem : public Behaviour {
public:
    ParticleSystem() = default;

    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float simulationSpeed = 1.0f;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const noexcept { return state_ == State::Playing; }
    bool isPaused() const noexcept { return state_ == State::Paused; }
    bool isStopped() const noexcept { return state_ == State::Stopped; }
    /// Playing (no particles outlive the emission in this stand-in).
    bool IsAlive(bool withChildren = true) const;
    /// Seconds into the current cycle.
    float time() const noexcept { return time_; }
    void SetTime(float t) noexcept { time_ = t > 0.0f ? t : 0.0f; }
    /// How many times Clear reached this system (tests and diagnostics).
    int clearCount() const noexcept { return clears_; }

    /// The renderer on the same object (added when missing).
    ParticleSystemRenderer* renderer();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class State { Stopped, Playing, Paused };
    /// This system first, then the ones below it when `withChildren`.
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void StepTime(float seconds);

    State state_ = State::Stopped;
    float time_ = 0.0f;
    int clears_ = 0;
};

}  // namespace Engine
