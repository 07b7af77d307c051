#pragma once
// Delivers lifecycle callbacks to behaviours and keeps the list of active and enabled
// behaviours that receive frame callbacks, plus the end-of-frame destruction queue.
// Engine internal: components and scene objects call it; game code uses Behaviour.
#include <exception>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace Engine {

class Behaviour;
class Component;
class Object;
class SceneObject;
struct FrameClock;

class LifecycleDriver {
public:
    explicit LifecycleDriver(const FrameClock& clock) : clock_(clock) {}

    // ---- transitions ------------------------------------------------------------------
    /// A component was attached to an object: Awake/OnEnable when the object is active.
    void OnAttached(Component& component);
    /// The object's active-in-hierarchy state changed (called per object, pre-order).
    void OnActivated(SceneObject& object);
    void OnDeactivated(SceneObject& object);
    /// The behaviour's enabled flag changed.
    void OnEnabledChanged(Behaviour& behaviour);

    // ---- frame callbacks --------------------------------------------------------------
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void SendQuit();
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);

    // ---- destruction --------------------------------------------------------------------
    /// Queues `object` for the end of this frame (or after `delay` scaled seconds).
    void RequestDestroy(Object& object, float delay);
    /// Frees `object` now, with OnDisable/OnDestroy first.
    void DestroyNow(Object& object);
    /// Frees everything queued for now; the frame loop's last step.
    void ProcessDestroyQueue();
    /// Called by a behaviour being freed.
    void Forget(Behaviour& behaviour);

    std::size_t activeBehaviourCount() const noexcept { return liveCount_; }

private:
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void Awake(Behaviour& b);
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    template <class F>
    void ForEachActive(const char* phase, F&& f);
    void Compact();
    /// Stops tasks and invocations, OnDisable and OnDestroy for the object's subtree.
    void TearDown(SceneObject& object);
    void TearDown(Component& component);

    const FrameClock& clock_;
    std::vector<Behaviour*> active_;  // null slots are removed behaviours
    std::size_t liveCount_ = 0;
    int iterating_ = 0;
    std::vector<Ref<Behaviour>> pendingStart_;
    struct Pending {
        Ref<Object> object;
        double due;
    };
    std::vector<Pending> destroyQueue_;
};

void ReportEscaped(const char* what, const Object& object, const std::exception* error);

/// Calls `fn`, logging an escaping exception as "<what> of <object>" with its type and
/// message; true when `fn` returned normally.
template <class F>
bool GuardedCall(const char* what, const Object& object, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportEscaped(what, object, &e);
    } catch (...) {
        ReportEscaped(what, object, nullptr);
    }
    return false;
}

}  // namespace Engine
