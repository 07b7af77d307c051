#pragma once
// Keyframe curves: a value over time, as UI tweens, easings and templates use them.
//
// A curve is a list of keys sorted by time. Between two keys the value follows a cubic
// Hermite segment shaped by the left key's outTangent and the right key's inTangent
// (slopes in value per unit of time); an infinite tangent makes the segment a step that
// holds the left key's value. Before the first key and after the last the curve is
// clamped to those keys' values. An empty curve evaluates to 0.
//
// In templates a curve field is written {"keys": [[time, value, inTangent, outTangent], ...]}
// (the tangents may be left out: 0).
#include <cstddef>
#include <vector>

namespace Engine {

class Registry;

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// The keys sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// An S-shaped segment with flat ends between the two points.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// A flat line at `value` from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    const std::vector<Keyframe>& keys() const noexcept { return keys_; }
    /// Replaces the keys (sorted by time).
    void SetKeys(std::vector<Keyframe> keys);
    int length() const noexcept { return static_cast<int>(keys_.size()); }

    /// Inserts `key` in time order and returns its index; -1 when a key already has that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Removes the key at `index`; ArgumentError when out of range.
    void RemoveKey(int index);

    float Evaluate(float time) const;

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
};

/// Registers Keyframe and AnimationCurve ("Host.Engine.Keyframe", "Host.Engine.AnimationCurve").
void RegisterAnimationCurveTypes(Registry& registry);

}  // namespace Engine
