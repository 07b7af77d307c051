#pragma once
// The animation data of the Animator stand-in, set in templates as a list of clips:
//
//     {"type": "Animator", "clips": [
//         {"name": "show", "length": 0.5, "loop": false, "layer": 0,
//          "events": [{"time": 0.25, "functionName": "Event", "stringParameter": "hit"}]}]}
//
// Each clip is one state of the animator, named as the clip, on layer `layer`; the first
// clip of each layer is that layer's default state. An event at `time` (seconds into the
// clip) calls the method `functionName` on the animator's scene object's components.
#include <string>
#include <vector>

namespace Engine {

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    int layer = 0;
    std::vector<AnimationEvent> events;
};

/// What GetCurrentAnimatorStateInfo reports about a layer's state.
struct AnimatorStateInfo {
    std::string name;           // "" when the layer plays nothing
    float normalizedTime = 0;   // time / length: the integer part counts the loops done
    float length = 0;           // seconds
    bool loop = false;

    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

}  // namespace Engine
