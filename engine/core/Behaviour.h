#pragma once
// A component with an enabled flag and lifecycle callbacks, driven by the frame loop.
//
// Callback order for one behaviour: Awake (when its object first becomes active),
// OnEnable (each time it becomes active and enabled), Start (once, at the beginning of
// the first frame after it became active and enabled, before any FixedUpdate/Update),
// then each frame FixedUpdate (per fixed step), Update, LateUpdate; OnDisable when it
// stops being active and enabled; OnDestroy when it is freed (only if Awake ran).
// A behaviour created, enabled or activated during a frame gets its first Update in the
// next frame. A behaviour whose destruction was requested receives no further frame
// callbacks. An exception escaping any callback is logged and the frame goes on.
//
// Frame-stepped tasks (StartTask) run on the behaviour and end when its object is
// deactivated or freed, or by StopTask/StopAllTasks. Invoke/InvokeRepeating call a
// reflected no-argument method by name after a delay of scaled time.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/tasks/Task.h"

namespace Engine {

class Runtime;
class LifecycleDriver;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and its scene object active in the hierarchy.
    bool isActiveAndEnabled() const noexcept;

    // ---- frame-stepped tasks -------------------------------------------------------
    /// Runs `task` at once until its first wait, then resumes it from the frame loop.
    /// On an inactive object the task is not started: an error is logged and the
    /// returned handle is already done.
    TaskHandle StartTask(Task task);
    /// Starts the reflected no-argument method `methodName` that returns a Task.
    /// Raises ArgumentError for an empty name and NotFoundError for an unknown one.
    TaskHandle StartTask(std::string_view methodName);
    void StopTask(const TaskHandle& handle);
    void StopAllTasks();

    // ---- delayed invocation by method name ----------------------------------------
    /// Calls the reflected no-argument method `methodName` after `delay` seconds.
    /// Raises ArgumentError/NotFoundError for an empty/unknown name.
    void Invoke(std::string_view methodName, float delay);
    /// As Invoke, then every `repeatRate` seconds (a rate <= 0 raises ArgumentError).
    void InvokeRepeating(std::string_view methodName, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view methodName) const;

protected:
    Behaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }

private:
    friend class LifecycleDriver;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable delivered and OnDisable not yet
    int updateSlot_ = -1;        // index in the frame loop's behaviour list
};

}  // namespace Engine
