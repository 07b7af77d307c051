/*
 * Evaluates a value over time from a list of keys, joining neighbouring keys with cubic Hermite
 * segments. Evaluate finds its segment by binary search, so keys_ must stay sorted by time:
 * SetKeys sorts, and AddKey inserts in place. The factory functions build one- or two-key curves
 * through the same constructor, and the reflection code at the end offers all of this to scripts.
 */
#include "engine/templates/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Errors.h"

namespace Engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would make the slope divide by zero, so a single key holds the start value.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // Only the tangents facing each other shape the segment. From (0, 0) to (2, 10) both are 5,
    // which makes the cubic a straight line.
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Keys with equal times are kept, in the order given, and the last of them starts the segment
    // that follows. AddKey, in contrast, refuses a duplicate time.
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // Adding time 2 to keys at 0, 1 and 3 finds the key at 3, so the new one goes in at index 2.
    // An existing key at that time gives -1 and no change.
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();  // before the insertion may reallocate
    keys_.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length())
        throw ArgumentError("key index " + std::to_string(index) + " out of range for a curve with " +
                            std::to_string(length()) + " keys");
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN and times up to the first key take the first key's value.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key later than `time`; its predecessor starts the segment.
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // The checks above guarantee a key on each side, with a.time <= time < b.time, so `next - 1`
    // is valid and dt is above zero.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    // An infinite tangent makes a step: the value holds until the next key. Used in the sum below,
    // infinity times a zero weight would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Weights for the two values and the two tangents, which are scaled by dt because s runs from
    // 0 to 1. Halfway they are 0.5, 0.125, 0.5 and -0.125, so the line from (0, 0) to (2, 10)
    // gives 1.25 + 5 - 1.25 = 5 at time 1.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterAnimationCurveTypes(Registry& r) {
    r.Add<Keyframe>("Engine::Keyframe", TypeKind::Struct)
        .ScriptPath("Host.Engine.Keyframe")
        .Constructor<>()
        .Constructor<float, float>({"time", "value"})
        .Constructor<float, float, float, float>({"time", "value", "inTangent", "outTangent"})
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
    // The `keys` getter returns a copy, so a changed list takes effect only when assigned back,
    // and that goes through SetKeys and is sorted. The casts choose between the two AddKey
    // overloads, whose address alone would be ambiguous.
    r.Add<AnimationCurve>("Engine::AnimationCurve", TypeKind::Struct)
        .ScriptPath("Host.Engine.AnimationCurve")
        .Constructor<>()
        .Constructor<std::vector<Keyframe>>({"keys"})
        .Property(
            "keys", [](const AnimationCurve& c) { return c.keys(); },
            [](AnimationCurve& c, std::vector<Keyframe> keys) { c.SetKeys(std::move(keys)); })
        .Property("length", &AnimationCurve::length)
        .Method("Evaluate", &AnimationCurve::Evaluate, {"time"})
        .Method("AddKey", static_cast<int (AnimationCurve::*)(const Keyframe&)>(&AnimationCurve::AddKey), {"key"})
        .Method("AddKey", static_cast<int (AnimationCurve::*)(float, float)>(&AnimationCurve::AddKey),
                {"time", "value"})
        .Method("RemoveKey", &AnimationCurve::RemoveKey, {"index"})
        .StaticMethod("Linear", &AnimationCurve::Linear, {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .StaticMethod("EaseInOut", &AnimationCurve::EaseInOut, {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .StaticMethod("Constant", &AnimationCurve::Constant, {"timeStart", "timeEnd", "value"});
}

}  // namespace Engine
