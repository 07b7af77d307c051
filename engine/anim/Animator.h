#pragma once
// The animator stand-in: plays named states, one per layer, and fires the animation
// events authored on them. Nothing is animated; the states only keep time.
//
// The states are the clips of the `clips` field (AnimationClip.h). When the animator
// becomes enabled, every layer starts its default state (its first clip) from time 0.
// Each frame the playing states advance by the scaled frame time times `speed`; a
// looping state wraps (its normalized time counts the loops), another one holds at its
// end. Every event a state passes fires once per pass, in time order (an event at the
// start time fires too): the method named `functionName` is called, through the
// reflection registry, on each component of the animator's scene object that has it,
// with `stringParameter` when the method takes one string (else floatParameter for a
// float, intParameter for an int, or no argument). An event nobody receives logs an
// error; an exception from a receiver is logged and the next event still fires.
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"

namespace Engine {

class Animator : public Behaviour {
public:
    Animator() = default;

    std::vector<AnimationClip> clips;
    float speed = 1.0f;

    /// Plays the state `stateName` of `layer` (-1: the first layer that has it) from
    /// `normalizedTime` x length; with the default (-infinity) a state that is already
    /// playing goes on and another starts from 0. An unknown state logs a warning. An
    /// inactive or disabled animator ignores the call (enabling starts the defaults).
    void Play(const std::string& stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());

    /// The layer's current state; ArgumentError for a layer outside 0..layerCount()-1.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// 1 + the highest layer of any clip (at least 1).
    int layerCount() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Layer {
        int clip = -1;          // index in clips, -1: nothing plays
        double time = 0;        // seconds since the state started (grows past the length)
        bool fresh = false;     // events at `time` itself still to fire
        unsigned serial = 0;    // changes whenever a new state starts
    };
    void EnsureLayers();
    void StartState(int layerIndex, int clipIndex, double time);
    void Advance(int layerIndex, double seconds);
    /// Fires the events of `clip` between the clip-local times `from` and `to`.
    bool FireBetween(int layerIndex, unsigned serial, const AnimationClip& clip, double from, double to, bool inclusive);
    void Dispatch(const AnimationClip& clip, const AnimationEvent& event);

    std::vector<Layer> layers_;
};

}  // namespace Engine
