/*
 * Keeps a small play, pause and stop state with a cycle time for an emitter. Calls from outside
 * first collect their targets, then change each one's state, time or clear count directly. Frame
 * updates and Simulate share StepTime, which alone decides whether a cycle goes on, wraps or ends.
 */
#include "engine/anim/ParticleSystem.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Engine {

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren) return {this};
    return sceneObject()->GetComponentsInChildren<ParticleSystem>(true);  // this object first
}

// Adds the renderer on first need, so callers do not get null just because the object lacked one;
// Awake calls it only for that effect.
ParticleSystemRenderer* ParticleSystem::renderer() {
    if (auto* r = GetComponent<ParticleSystemRenderer>()) return r;
    return sceneObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Awake() { renderer(); }

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    time_ = 0.0f;
    state_ = State::Playing;
}

void ParticleSystem::OnDisable() {
    state_ = State::Stopped;
    time_ = 0.0f;
    ++clears_;
}

void ParticleSystem::PlaySelf() {
    if (!isActiveAndEnabled()) return;
    // Only a stopped system is rewound, so a paused one goes on from the time it had reached.
    if (state_ == State::Stopped) time_ = 0.0f;
    state_ = State::Playing;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) {
        p->state_ = State::Stopped;
        p->time_ = 0.0f;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren))
        if (p->state_ == State::Playing) p->state_ = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) ++p->clears_;
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (ParticleSystem* p : Targets(withChildren)) {
        if (restart) {
            p->time_ = 0.0f;
            ++p->clears_;
        }
        // Set before the step because StepTime may still change it: a non-looping system moved
        // past its duration ends up stopped, not paused.
        p->state_ = State::Paused;
        p->StepTime(t);
    }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (isPlaying()) return true;
    if (!withChildren) return false;
    for (const ParticleSystem* p : sceneObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (p->isPlaying()) return true;
    return false;
}

void ParticleSystem::StepTime(float seconds) {
    // Zero, negative and NaN steps all fail this test, so Simulate(0) rewinds and pauses without
    // ending a cycle.
    if (!(seconds > 0.0f)) return;
    const double reached = static_cast<double>(time_) + seconds;
    if (reached + kTimeTolerance < duration) {
        time_ = static_cast<float>(reached);
    } else if (loop && duration > 0.0f) {
        // The overshoot carries into the next cycle: with duration 5, time 4.9 and a step of 0.25,
        // the new time is about 0.15. A zero duration never gets here, as fmod by zero gives NaN.
        time_ = static_cast<float>(std::fmod(reached + kTimeTolerance, static_cast<double>(duration)));
    } else {
        time_ = 0.0f;
        state_ = State::Stopped;
    }
}

void ParticleSystem::Update() {
    if (state_ == State::Playing) StepTime(Time::deltaTime() * simulationSpeed);
}

}  // namespace Engine
