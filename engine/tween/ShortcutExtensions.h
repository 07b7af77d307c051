#pragma once
// Shortcut tweens of transforms, UI rectangles and graphics. Each targets the object it
// animates (the tween dies with it) and reads the start value when it starts. Scripts
// reach them as methods of the object (transform:DOMove(...)).
//
// `snapping` rounds every written component to a whole number. Rotations go through
// Euler angles: RotateMode::Fast turns each axis the short way (within 180 degrees),
// FastBeyond360 by exactly the difference, the AxisAdd modes add the angles.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/PathTweener.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/TweenEnums.h"

namespace Engine {

class Transform;
class RectTransform;
class Graphic;
class CanvasGroup;

class ShortcutExtensions {
public:
    ShortcutExtensions() = delete;

    static std::shared_ptr<TweenerCore<Vector3>> DOMove(Transform& target, Vector3 endValue, float duration,
                                                        bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOMoveX(Transform& target, float endValue, float duration,
                                                       bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOMoveY(Transform& target, float endValue, float duration,
                                                       bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOMoveZ(Transform& target, float endValue, float duration,
                                                       bool snapping = false);
    static std::shared_ptr<TweenerCore<Vector3>> DOLocalMove(Transform& target, Vector3 endValue, float duration,
                                                             bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOLocalMoveX(Transform& target, float endValue, float duration,
                                                            bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOLocalMoveY(Transform& target, float endValue, float duration,
                                                            bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOLocalMoveZ(Transform& target, float endValue, float duration,
                                                            bool snapping = false);
    static std::shared_ptr<TweenerCore<Vector3>> DOScale(Transform& target, Vector3 endValue, float duration);
    static std::shared_ptr<TweenerCore<Vector3>> DOScale(Transform& target, float endValue, float duration);
    static std::shared_ptr<TweenerCore<float>> DOScaleX(Transform& target, float endValue, float duration);
    static std::shared_ptr<TweenerCore<float>> DOScaleY(Transform& target, float endValue, float duration);
    static std::shared_ptr<TweenerCore<Vector3>> DORotate(Transform& target, Vector3 endValue, float duration,
                                                          RotateMode mode = RotateMode::Fast);
    static std::shared_ptr<TweenerCore<Vector3>> DOLocalRotate(Transform& target, Vector3 endValue, float duration,
                                                               RotateMode mode = RotateMode::Fast);
    /// Through `path` from the world position at the start (see engine/tween/TweenPath.h).
    static std::shared_ptr<PathTweener> DOPath(Transform& target, std::vector<Vector3> path, float duration,
                                               PathType pathType = PathType::Linear,
                                               PathMode pathMode = PathMode::Full3D, int resolution = 10);
    /// The same with local positions.
    static std::shared_ptr<PathTweener> DOLocalPath(Transform& target, std::vector<Vector3> path, float duration,
                                                    PathType pathType = PathType::Linear,
                                                    PathMode pathMode = PathMode::Full3D, int resolution = 10);

    // ---- UI -------------------------------------------------------------------------
    static std::shared_ptr<TweenerCore<Vector2>> DOSizeDelta(RectTransform& target, Vector2 endValue, float duration,
                                                             bool snapping = false);
    static std::shared_ptr<TweenerCore<Vector2>> DOAnchorPos(RectTransform& target, Vector2 endValue, float duration,
                                                             bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOAnchorPosX(RectTransform& target, float endValue, float duration,
                                                            bool snapping = false);
    static std::shared_ptr<TweenerCore<float>> DOAnchorPosY(RectTransform& target, float endValue, float duration,
                                                            bool snapping = false);
    static std::shared_ptr<TweenerCore<Color>> DOColor(Graphic& target, Color endValue, float duration);
    static std::shared_ptr<TweenerCore<float>> DOFade(Graphic& target, float endValue, float duration);
    static std::shared_ptr<TweenerCore<float>> DOFade(CanvasGroup& target, float endValue, float duration);

    // ---- control by target ------------------------------------------------------------
    /// Kills the tweens whose target is `target`; returns how many.
    static int DOKill(Object& target, bool complete = false);
    /// Completes the tweens whose target is `target`; returns how many.
    static int DOComplete(Object& target, bool withCallbacks = true);
    static int DOPause(Object& target);
    static int DOPlay(Object& target);
    static int DORestart(Object& target, bool includeDelay = true);
};

}  // namespace Engine
