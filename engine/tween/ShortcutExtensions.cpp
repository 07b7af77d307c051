/*
 * Builds tweens that animate one property of a transform, UI rectangle, graphic or canvas group.
 * The property shortcuts go through On, which wraps a getter and setter around a weak handle to
 * the target, tags the tween with that target and hands it to the current TweenManager; OnAxis
 * narrows this to one component, and Rotate adds a step that picks the final angles from the start
 * value. Path shortcuts create a PathTweener and register it in the same way. The control
 * shortcuts at the end pass the target's address to DOTween, which finds tweens by it, so they
 * depend on the tag set in On.
 */
#include "engine/tween/ShortcutExtensions.h"

#include <cmath>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {

// Halves round away from zero with std::round, so 2.5 becomes 3 and -2.5 becomes -3. The overloads
// let the setters below snap a float, Vector2 or Vector3 with the same call.
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }
Vector2 Snap(Vector2 v, bool snapping) { return snapping ? Vector2(std::round(v.x), std::round(v.y)) : v; }
Vector3 Snap(Vector3 v, bool snapping) {
    return snapping ? Vector3(std::round(v.x), std::round(v.y), std::round(v.z)) : v;
}

/// A managed tween of one value of `target`, read and written through `get`/`set`
/// only while the target exists.
template <class T, class O, class Get, class Set>
std::shared_ptr<TweenerCore<T>> On(O& target, T endValue, float duration, Get get, Set set) {
    // The lambdas hold this handle by value instead of the reference `target`, because the tween
    // can outlive the object and a captured reference would then dangle.
    Ref<O> ref(&target);
    // With the target gone the getter yields a value-initialised T, so a late read gives a
    // harmless default instead of touching a dead object.
    auto tween = TweenerCore<T>::Create([ref, get] { return ref ? get(*ref) : T{}; },
                                        [ref, set](T v) {
                                            // The pointer is fetched anew on every write, since
                                            // the target may have been destroyed since the last
                                            // one; the write is then dropped.
                                            if (O* o = ref.Get()) set(*o, v);
                                        },
                                        endValue, duration);
    // The target tag has two uses: DOKill and the other control calls match on it, and
    // Tween::Update ends the tween without callbacks once the tagged object is gone.
    tween->SetTarget(&target);
    TweenManager::Current().Add(tween);
    return tween;
}

/// One axis of a vector value.
template <int Axis, class Get, class Set>
std::shared_ptr<TweenerCore<float>> OnAxis(Transform& target, float endValue, float duration, bool snapping, Get get,
                                           Set set) {
    // The tween itself runs on a single float, while the getter and setter still work on the whole
    // vector; Axis picks the component, 0 for x, 1 for y and 2 for z.
    return On<float>(
        target, endValue, duration, [get](Transform& t) { return get(t)[Axis]; },
        [get, set, snapping](Transform& t, float v) {
            // The vector is read again at each write so that the other two axes keep whatever they
            // hold now. This lets DOMoveX and DOMoveY run together on one transform. For example,
            // with position (1, 2, 3), Axis 1, v = 7.6 and snapping, (1, 8, 3) is written.
            Vector3 p = get(t);
            p[Axis] = Snap(v, snapping);
            set(t, p);
        });
}

// Reduces an angle difference to the equivalent turn within -180 to 180 degrees. Exactly 180 and
// -180 are both left as they are, so the sign of a half turn is kept.
float ShortAngle(float delta) {
    // std::fmod keeps the sign of its first argument and gives a result strictly between -360 and
    // 360, so a single correction below is enough. A delta of -340 stays -340 and then becomes 20;
    // 725 becomes 5.
    float d = std::fmod(delta, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Shared by the world and local rotation shortcuts; `local` chooses which Euler angles are both
// read and written, and the two must agree or the tween would start from angles in the wrong
// space.
std::shared_ptr<TweenerCore<Vector3>> Rotate(Transform& target, Vector3 endValue, float duration, RotateMode mode,
                                             bool local) {
    auto tween = On<Vector3>(
        target, endValue, duration, [local](Transform& t) { return local ? t.localEulerAngles() : t.eulerAngles(); },
        [local](Transform& t, Vector3 v) {
            if (local) t.SetLocalEulerAngles(v);
            else t.SetEulerAngles(v);
        });
    // The final angles of most modes depend on the rotation at the start, which is not known when
    // the tween is created, so they are worked out in this hook from the start value it receives.
    tween->SetStartupAdjust([mode, endValue](Vector3& start, Vector3& end) {
        switch (mode) {
            case RotateMode::Fast:
                // The end is stored as start plus the short turn, not brought back into 0 to 360,
                // so that interpolation runs straight through the wrap. From 350 to 10 the
                // difference is -340, the short turn 20 and the end 370.
                for (int i = 0; i < 3; ++i) end[i] = start[i] + ShortAngle(end[i] - start[i]);
                break;
            case RotateMode::WorldAxisAdd:
            // Both modes treat endValue as an offset: a start of 90 with an offset of 45 ends at
            // 135.
            case RotateMode::LocalAxisAdd: end = start + endValue; break;
            // The end stays as given, so going from 0 to 720 makes two full turns, where Fast
            // would not turn at all.
            case RotateMode::FastBeyond360: break;
        }
    });
    return tween;
}

// Path tweens bypass On because PathTweener takes the transform itself and does its own reading
// and writing; registration with the manager therefore has to be repeated here.
std::shared_ptr<PathTweener> Path(Transform& target, std::vector<Vector3> path, float duration, PathType type,
                                  PathMode mode, int resolution, bool local) {
    auto tween = PathTweener::Create(target, std::move(path), duration, type, mode, resolution, local);
    TweenManager::Current().Add(tween);
    return tween;
}

// These wrappers give the member accessors the plain function shape that On and OnAxis expect for
// Get and Set, so one pair serves a whole family of shortcuts.
Vector3 Position(Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 LocalPosition(Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 Scale(Transform& t) { return t.localScale(); }
void SetScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }

}  // namespace

// Snapping affects just the value written to the transform. The tweened value keeps its fractions,
// so a slow move still progresses between whole positions.
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DOMove(Transform& target, Vector3 endValue, float duration,
                                                                 bool snapping) {
    return On<Vector3>(target, endValue, duration, Position,
                       [snapping](Transform& t, Vector3 v) { t.SetPosition(Snap(v, snapping)); });
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOMoveX(Transform& target, float endValue, float duration,
                                                                bool snapping) {
    return OnAxis<0>(target, endValue, duration, snapping, Position, SetPosition);
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOMoveY(Transform& target, float endValue, float duration,
                                                                bool snapping) {
    return OnAxis<1>(target, endValue, duration, snapping, Position, SetPosition);
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOMoveZ(Transform& target, float endValue, float duration,
                                                                bool snapping) {
    return OnAxis<2>(target, endValue, duration, snapping, Position, SetPosition);
}
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DOLocalMove(Transform& target, Vector3 endValue,
                                                                      float duration, bool snapping) {
    return On<Vector3>(target, endValue, duration, LocalPosition,
                       [snapping](Transform& t, Vector3 v) { t.SetLocalPosition(Snap(v, snapping)); });
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOLocalMoveX(Transform& target, float endValue,
                                                                     float duration, bool snapping) {
    return OnAxis<0>(target, endValue, duration, snapping, LocalPosition, SetLocalPosition);
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOLocalMoveY(Transform& target, float endValue,
                                                                     float duration, bool snapping) {
    return OnAxis<1>(target, endValue, duration, snapping, LocalPosition, SetLocalPosition);
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOLocalMoveZ(Transform& target, float endValue,
                                                                     float duration, bool snapping) {
    return OnAxis<2>(target, endValue, duration, snapping, LocalPosition, SetLocalPosition);
}
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DOScale(Transform& target, Vector3 endValue, float duration) {
    return On<Vector3>(target, endValue, duration, Scale, SetScale);
}
// All three axes get the same end value but each leaves from its own start: a scale of (1, 2, 1)
// tweened to 3 reaches (3, 3, 3) with y covering half the distance of x.
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DOScale(Transform& target, float endValue, float duration) {
    return DOScale(target, Vector3(endValue, endValue, endValue), duration);
}
// Scale shortcuts have no snapping option, so OnAxis is told not to round; whole-number scales
// would make the object jump in size.
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOScaleX(Transform& target, float endValue, float duration) {
    return OnAxis<0>(target, endValue, duration, false, Scale, SetScale);
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOScaleY(Transform& target, float endValue, float duration) {
    return OnAxis<1>(target, endValue, duration, false, Scale, SetScale);
}
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DORotate(Transform& target, Vector3 endValue, float duration,
                                                                   RotateMode mode) {
    return Rotate(target, endValue, duration, mode, false);
}
std::shared_ptr<TweenerCore<Vector3>> ShortcutExtensions::DOLocalRotate(Transform& target, Vector3 endValue,
                                                                        float duration, RotateMode mode) {
    return Rotate(target, endValue, duration, mode, true);
}
std::shared_ptr<PathTweener> ShortcutExtensions::DOPath(Transform& target, std::vector<Vector3> path, float duration,
                                                        PathType pathType, PathMode pathMode, int resolution) {
    return Path(target, std::move(path), duration, pathType, pathMode, resolution, false);
}
std::shared_ptr<PathTweener> ShortcutExtensions::DOLocalPath(Transform& target, std::vector<Vector3> path,
                                                             float duration, PathType pathType, PathMode pathMode,
                                                             int resolution) {
    return Path(target, std::move(path), duration, pathType, pathMode, resolution, true);
}

std::shared_ptr<TweenerCore<Vector2>> ShortcutExtensions::DOSizeDelta(RectTransform& target, Vector2 endValue,
                                                                      float duration, bool snapping) {
    return On<Vector2>(
        target, endValue, duration, [](RectTransform& r) { return r.sizeDelta(); },
        [snapping](RectTransform& r, Vector2 v) { r.SetSizeDelta(Snap(v, snapping)); });
}
std::shared_ptr<TweenerCore<Vector2>> ShortcutExtensions::DOAnchorPos(RectTransform& target, Vector2 endValue,
                                                                      float duration, bool snapping) {
    return On<Vector2>(
        target, endValue, duration, [](RectTransform& r) { return r.anchoredPosition(); },
        [snapping](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(Snap(v, snapping)); });
}
// OnAxis works on a Transform and a Vector3, so the anchored x is handled here directly. The
// setter rereads y at each write, which lets this run beside DOAnchorPosY.
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOAnchorPosX(RectTransform& target, float endValue,
                                                                     float duration, bool snapping) {
    return On<float>(
        target, endValue, duration, [](RectTransform& r) { return r.anchoredPosition().x; },
        [snapping](RectTransform& r, float v) { r.SetAnchoredPosition(Vector2(Snap(v, snapping), r.anchoredPosition().y)); });
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOAnchorPosY(RectTransform& target, float endValue,
                                                                     float duration, bool snapping) {
    return On<float>(
        target, endValue, duration, [](RectTransform& r) { return r.anchoredPosition().y; },
        [snapping](RectTransform& r, float v) { r.SetAnchoredPosition(Vector2(r.anchoredPosition().x, Snap(v, snapping))); });
}
// The whole colour is written, alpha included, so running this together with DOFade on the same
// graphic makes both tweens write alpha and the later write of a frame wins.
std::shared_ptr<TweenerCore<Color>> ShortcutExtensions::DOColor(Graphic& target, Color endValue, float duration) {
    return On<Color>(
        target, endValue, duration, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.SetColor(c); });
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOFade(Graphic& target, float endValue, float duration) {
    return On<float>(
        target, endValue, duration, [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            // The current colour is read at each write and only its alpha replaced, so red, green
            // and blue changes made while the fade runs are kept.
            Color c = g.color();
            c.a = a;
            g.SetColor(c);
        });
}
std::shared_ptr<TweenerCore<float>> ShortcutExtensions::DOFade(CanvasGroup& target, float endValue, float duration) {
    return On<float>(
        target, endValue, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; });
}

// The match is by object address, so the argument must be the very object the tween was made on:
// killing through a Transform does not reach a tween tagged with a Graphic.
int ShortcutExtensions::DOKill(Object& target, bool complete) { return DOTween::Kill(&target, complete); }
int ShortcutExtensions::DOComplete(Object& target, bool withCallbacks) {
    return DOTween::Complete(&target, withCallbacks);
}
int ShortcutExtensions::DOPause(Object& target) { return DOTween::Pause(&target); }
int ShortcutExtensions::DOPlay(Object& target) { return DOTween::Play(&target); }
int ShortcutExtensions::DORestart(Object& target, bool includeDelay) { return DOTween::Restart(&target, includeDelay); }

}  // namespace Engine
