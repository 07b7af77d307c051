#pragma once
// The tween library's enumerations. Scenes and scripts store their numeric codes, so the
// values below are fixed.
#include <cstdint>

namespace Engine {

/// How a tween repeats after each loop.
enum class LoopType : std::int32_t {
    Restart = 0,      // jump back to the start value
    Yoyo = 1,         // run backwards every other loop
    Incremental = 2,  // each loop continues from where the last one ended
};

/// How a path tween interpolates between its points.
enum class PathType : std::int32_t { Linear = 0, CatmullRom = 1, CubicBezier = 2 };

/// Which axes a path tween's orientation follows (stored; orientation is not applied).
enum class PathMode : std::int32_t { Ignore = 0, Full3D = 1, TopDown2D = 2, Sidescroller2D = 3 };

/// How a rotation tween reaches its end angles.
enum class RotateMode : std::int32_t {
    Fast = 0,           // the shortest way (each axis within 180 degrees)
    FastBeyond360 = 1,  // the given angles, turns beyond 360 included
    WorldAxisAdd = 2,   // adds the angles to the current rotation
    LocalAxisAdd = 3,   // adds the angles to the current rotation
};

/// Which frame phase advances a tween. Every tween advances in the Update phase; the
/// value is stored (Manual tweens are advanced only by DOTween::ManualUpdate).
enum class UpdateType : std::int32_t { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };

/// Axis flags of vector tweens (stored only).
enum class AxisConstraint : std::int32_t { None = 0, X = 2, Y = 4, Z = 8, W = 16 };

/// Which new tweens start playing at once (stored only; every tween plays at once).
enum class AutoPlay : std::int32_t { None = 0, AutoPlaySequences = 1, AutoPlayTweeners = 2, All = 3 };

/// How much the library logs (stored only).
enum class LogBehaviour : std::int32_t { Default = 0, Verbose = 1, ErrorsOnly = 2 };

/// Character sets of text scrambling (stored only; no text tweens here).
enum class ScrambleMode : std::int32_t { None = 0, All = 1, Uppercase = 2, Lowercase = 3, Numerals = 4, Custom = 5 };

/// What kind of tween an object is.
enum class TweenType : std::int32_t { Tweener = 0, Sequence = 1, Callback = 2 };

}  // namespace Engine
