/*
 * Takes behaviours through their callbacks and frees objects, using flags on each behaviour to
 * record how far it has come. Attaching, activating or enabling leads to Awake and then Enable,
 * which registers the behaviour in active_ and queues its Start; the update loops skip it until
 * RunPendingStarts has run. RequestDestroy marks and queues, and ProcessDestroyQueue hands due
 * items to DestroyNow, which tears down before freeing. Callbacks run through GuardedCall, so one
 * that throws is logged and the rest go on. They may also change the lists or free objects, hence
 * the repeated checks and the Ref handles.
 */
#include "engine/core/LifecycleDriver.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tasks/InvokeScheduler.h"
#include "engine/tasks/TaskScheduler.h"

namespace Engine {

void ReportEscaped(const char* what, const Object& object, const std::exception* error) {
    const std::string where = std::string(what) + " of " + object.ToString();
    if (error != nullptr) LogEscapedException(where, *error);
    else LogEscapedUnknown(where);
}

// ---- transitions --------------------------------------------------------------------------

void LifecycleDriver::Awake(Behaviour& b) {
    if (b.awoken_) return;
    // Set before the call, so a callback that leads back here cannot run Awake twice, and one that
    // throws is not retried.
    b.awoken_ = true;
    GuardedCall("Awake", b, [&] { b.Awake(); });
}

void LifecycleDriver::Enable(Behaviour& b) {
    // enabledState_ records that the behaviour has been switched on here, while enabled_ is the
    // setting asked for; the two differ while the object is inactive.
    if (b.enabledState_ || b.IsDestroyRequested()) return;
    b.enabledState_ = true;
    Register(b);
    GuardedCall("OnEnable", b, [&] { b.OnEnable(); });
    // OnEnable may have disabled the behaviour again, so the state is read once more. Toggling
    // before Start can queue it twice; RunPendingStarts skips the second entry.
    if (!b.started_ && b.enabledState_) pendingStart_.emplace_back(&b);
}

void LifecycleDriver::Disable(Behaviour& b) {
    if (!b.enabledState_) return;
    b.enabledState_ = false;
    Unregister(b);
    GuardedCall("OnDisable", b, [&] { b.OnDisable(); });
}

void LifecycleDriver::OnAttached(Component& component) {
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (b == nullptr) return;
    SceneObject& object = *component.sceneObject();
    if (!object.activeInHierarchy()) return;
    Awake(*b);
    // Awake may have disabled the behaviour, deactivated the object or asked for destruction, so
    // all three are checked after it.
    if (b->enabled_ && object.activeInHierarchy() && !b->IsDestroyRequested()) Enable(*b);
}

void LifecycleDriver::OnActivated(SceneObject& object) {
    // The count is read on each pass because callbacks can add or remove components.
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(object.componentAt(i));
        if (b == nullptr || b->IsDestroyRequested()) continue;
        Awake(*b);
        if (b->enabled_ && object.activeInHierarchy()) Enable(*b);
    }
}

void LifecycleDriver::OnDeactivated(SceneObject& object) {
    Runtime& rt = Runtime::Current();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(object.componentAt(i));
        if (b == nullptr) continue;
        Disable(*b);
        // Deactivation stops the behaviour's tasks even if it was already disabled; clearing the
        // enabled flag alone goes through Disable and leaves them running.
        rt.tasks().StopAll(*b);
    }
}

void LifecycleDriver::OnEnabledChanged(Behaviour& b) {
    SceneObject* object = b.sceneObject();
    if (b.enabled_ && object != nullptr && object->activeInHierarchy()) {
        Awake(b);
        Enable(b);
    } else {
        // Also reached when enabling on an inactive object; Disable then does nothing, and
        // OnActivated picks up enabled_ later.
        Disable(b);
    }
}

void LifecycleDriver::Register(Behaviour& b) {
    if (b.updateSlot_ >= 0) return;
    b.updateSlot_ = static_cast<int>(active_.size());
    active_.push_back(&b);
    ++liveCount_;
}

void LifecycleDriver::Unregister(Behaviour& b) {
    if (b.updateSlot_ < 0) return;
    // The slot is emptied, not erased, so a running ForEachActive keeps its indices and the other
    // updateSlot_ values stay right.
    active_[static_cast<std::size_t>(b.updateSlot_)] = nullptr;
    b.updateSlot_ = -1;
    --liveCount_;
}

void LifecycleDriver::Forget(Behaviour& b) {
    Unregister(b);
    b.enabledState_ = false;
}

void LifecycleDriver::Compact() {
    // Slots may move only when no loop is running. With [A, null, C] and liveCount_ 2, C moves to
    // slot 1 and the list shrinks to 2.
    if (iterating_ > 0 || liveCount_ == active_.size()) return;
    std::size_t out = 0;
    for (Behaviour* b : active_) {
        if (b == nullptr) continue;
        b->updateSlot_ = static_cast<int>(out);
        active_[out++] = b;
    }
    active_.resize(out);
}

// ---- frame callbacks ------------------------------------------------------------------------

template <class F>
void LifecycleDriver::ForEachActive(const char* phase, F&& f) {
    Compact();
    ++iterating_;
    const std::size_t n = active_.size();  // behaviours registered meanwhile wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = active_[i];
        // The slot is read afresh by index, since a callback may have emptied it or made the
        // vector reallocate.
        if (b == nullptr || !b->started_ || b->IsDestroyRequested()) continue;
        GuardedCall(phase, *b, [&] { f(*b); });
    }
    --iterating_;
}

void LifecycleDriver::RunPendingStarts() {
    std::vector<Ref<Behaviour>> batch;
    // Swapping leaves pendingStart_ empty, so behaviours enabled by a Start wait for the next call
    // instead of growing the list being walked.
    batch.swap(pendingStart_);
    for (const Ref<Behaviour>& ref : batch) {
        Behaviour* b = ref.Get();
        // One that is disabled by now is dropped; enabling it again requeues it, because started_
        // is still false.
        if (b == nullptr || b->started_ || !b->enabledState_ || b->IsDestroyRequested()) continue;
        b->started_ = true;
        GuardedCall("Start", *b, [&] { b->Start(); });
    }
}

void LifecycleDriver::RunFixedUpdate() {
    ForEachActive("FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
}
void LifecycleDriver::RunUpdate() {
    ForEachActive("Update", [](Behaviour& b) { b.Update(); });
}
void LifecycleDriver::RunLateUpdate() {
    ForEachActive("LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
}

namespace {
template <class F>
void ForEachRegistered(std::vector<Behaviour*>& list, const char* what, F&& f) {
    // App events go to every active and enabled behaviour, started or not.
    std::vector<Ref<Behaviour>> snapshot;
    // Weak handles are copied first, so a callback can free or unregister behaviours without
    // upsetting the walk.
    for (Behaviour* b : list)
        if (b != nullptr) snapshot.emplace_back(b);
    for (const auto& ref : snapshot)
        if (Behaviour* b = ref.Get(); b != nullptr && !b->IsDestroyRequested()) GuardedCall(what, *b, [&] { f(*b); });
}
}  // namespace

void LifecycleDriver::SendQuit() {
    ForEachRegistered(active_, "OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); });
}
void LifecycleDriver::SendFocus(bool hasFocus) {
    ForEachRegistered(active_, "OnApplicationFocus", [&](Behaviour& b) { b.OnApplicationFocus(hasFocus); });
}
void LifecycleDriver::SendPause(bool paused) {
    ForEachRegistered(active_, "OnApplicationPause", [&](Behaviour& b) { b.OnApplicationPause(paused); });
}

// ---- destruction -------------------------------------------------------------------------------

void LifecycleDriver::RequestDestroy(Object& object, float delay) {
    if (object.destroyRequested_) return;
    if (delay > 0.0f) {
        // A delayed request does not mark the object, so it keeps its callbacks and can still be
        // destroyed sooner. At time 2.0 a delay of 0.5 makes it due at 2.5.
        destroyQueue_.push_back({Ref<Object>(&object), clock_.time + delay});
        return;
    }
    if (auto* t = dynamic_cast<Transform*>(&object)) {
        Log::Error("Destroying the Transform of '" + t->name() + "' is not allowed; destroy its scene object");
        return;
    }
    object.destroyRequested_ = true;
    NoteSceneStructureChanged();
    if (auto* so = dynamic_cast<SceneObject*>(&object)) {
        // The whole subtree goes with it: no more frame callbacks for any of it.
        std::vector<SceneObject*> stack{so};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->destroyRequested_ = true;
            for (std::size_t i = 0; i < o->componentCount(); ++i) o->componentAt(i)->destroyRequested_ = true;
            for (int c = 0; c < o->transform()->childCount(); ++c)
                stack.push_back(o->transform()->GetChild(c)->sceneObject());
        }
    }
    // A due time of -1 lies before any clock time from zero up, so the next ProcessDestroyQueue
    // takes it.
    destroyQueue_.push_back({Ref<Object>(&object), -1.0});
}

void LifecycleDriver::TearDown(Component& component) {
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (b == nullptr) return;
    Runtime& rt = Runtime::Current();
    Disable(*b);
    rt.tasks().StopAll(*b);
    rt.invokes().CancelAll(*b);
    // A behaviour that never had Awake, such as one on an object that was never active, gets no
    // OnDestroy.
    if (b->awoken_) GuardedCall("OnDestroy", *b, [&] { b->OnDestroy(); });
    b->awoken_ = false;
}

void LifecycleDriver::TearDown(SceneObject& object) {
    // OnDisable for the whole subtree first, then OnDestroy, each in pre-order.
    std::vector<Ref<SceneObject>> order;
    // Children are pushed last to first so that the first is popped next: A with children B and C,
    // and D under B, gives A, B, D, C.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.emplace_back(o);
        for (int c = o->transform()->childCount() - 1; c >= 0; --c)
            stack.push_back(o->transform()->GetChild(c)->sceneObject());
    }
    Runtime& rt = Runtime::Current();
    rt.NoteStructureChanged();
    // Two passes, so that when the first OnDestroy runs the whole subtree has been disabled and
    // its tasks and invocations stopped. Objects freed by a callback in between come back null and
    // are skipped.
    for (const auto& ref : order) {
        SceneObject* o = ref.Get();
        if (o == nullptr) continue;
        o->beingFreed_ = true;
        o->destroyRequested_ = true;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->componentAt(i);
            c->destroyRequested_ = true;
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                Disable(*b);
                rt.tasks().StopAll(*b);
                rt.invokes().CancelAll(*b);
            }
        }
    }
    for (const auto& ref : order) {
        SceneObject* o = ref.Get();
        if (o == nullptr) continue;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            if (auto* b = dynamic_cast<Behaviour*>(o->componentAt(i)); b != nullptr && b->awoken_) {
                // Cleared before the call, so a nested teardown cannot send OnDestroy again.
                b->awoken_ = false;
                GuardedCall("OnDestroy", *b, [&] { b->OnDestroy(); });
            }
        }
    }
}

void LifecycleDriver::DestroyNow(Object& object) {
    if (object.beingFreed_) return;
    if (auto* so = dynamic_cast<SceneObject*>(&object)) {
        Ref<SceneObject> ref(so);
        TearDown(*so);
        // OnDestroy may already have freed the object. If not, its container gives up ownership
        // and the reset frees it here.
        if (SceneObject* alive = ref.Get()) {
            std::unique_ptr<SceneObject> owned = alive->transform()->DetachFromContainer();
            owned.reset();
        }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Log::Error("Destroying the Transform of '" + c->name() + "' is not allowed; destroy its scene object");
            return;
        }
        Ref<Component> ref(c);
        c->beingFreed_ = true;
        c->destroyRequested_ = true;
        NoteSceneStructureChanged();
        TearDown(*c);
        if (Component* alive = ref.Get()) alive->sceneObject()->RemoveComponentNow(alive);
        return;
    }
    object.beingFreed_ = true;
    object.destroyRequested_ = true;
    // The object is touched again only when the release failed, since a successful one may have
    // freed it.
    if (!object.ReleaseFromOwner()) {
        object.beingFreed_ = false;
        Log::Warning("Cannot destroy " + object.ToString() + ": it has no owner that frees it");
    }
}

void LifecycleDriver::ProcessDestroyQueue() {
    if (destroyQueue_.empty()) return;
    // Items whose time has come; destruction may queue more, which wait for the next pass.
    std::vector<Pending> now;
    std::vector<Pending> later;
    for (auto& p : destroyQueue_) {
        if (p.due <= clock_.time + kTimeTolerance) now.push_back(std::move(p));
        else later.push_back(std::move(p));
    }
    // The queue is replaced before anything is freed, so requests made by OnDestroy land in the
    // new queue and are kept.
    destroyQueue_ = std::move(later);
    // An object queued twice, or freed along with its parent, yields null here and is passed over.
    for (auto& p : now)
        if (Object* o = p.object.Get()) DestroyNow(*o);
}

}  // namespace Engine
