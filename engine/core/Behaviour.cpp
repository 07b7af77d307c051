/*
 * Turns enabling, task and delayed-call requests on a behaviour into calls on the current
 * runtime's lifecycle driver, task scheduler and invoke scheduler. The behaviour itself stores
 * just its flags, while running tasks and pending calls are held by those schedulers, keyed by the
 * behaviour. Requests by method name first pass through one reflection lookup, so a bad name fails
 * at the call and not when the delay ends. The last part registers the type, which makes the same
 * operations reachable by name.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/tasks/InvokeScheduler.h"
#include "engine/tasks/TaskScheduler.h"

namespace Engine {
namespace {

/// The reflected no-argument overload of `methodName` on `b`'s type, with clear errors.
const MethodOverload& NamedMethod(const Behaviour& b, std::string_view methodName, const char* what) {
    // Static overloads and overloads with parameters are skipped, so a name that exists only in
    // those forms ends in the same NotFoundError as an unknown name. The result is a reference
    // into the type's method table, not a copy.
    if (methodName.empty()) throw ArgumentError(std::string(what) + ": method name is empty");
    const TypeInfo* type = b.GetTypeInfo();
    const MethodInfo* method = type != nullptr ? type->FindMethod(methodName) : nullptr;
    if (method != nullptr)
        for (const MethodOverload& o : method->overloads)
            if (o.params.empty() && !o.isStatic) return o;
    throw NotFoundError(std::string(what) + ": " + (type ? type->name() : b.ToString()) + " has no method '" +
                        std::string(methodName) + "' without parameters");
}

}  // namespace

Behaviour::~Behaviour() {
    // TryCurrent allows for a behaviour that is destroyed when no runtime is current; there is
    // then no driver to tell.
    if (Runtime* rt = Runtime::TryCurrent()) rt->lifecycle().Forget(*this);
}

// Setting the value it already has does nothing, so the driver is told of real changes only. The
// flag is written first, so isActiveAndEnabled already gives the new answer while the driver
// handles the change.
void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    NoteSceneStructureChanged();
    // Without a scene object, or once destruction was requested, the flag still changes but the
    // driver is not notified.
    if (sceneObject() != nullptr && !IsDestroyRequested()) Runtime::Current().lifecycle().OnEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const noexcept {
    return enabled_ && sceneObject() != nullptr && sceneObject()->activeInHierarchy();
}

TaskHandle Behaviour::StartTask(Task task) {
    // enabled_ is not tested: a disabled behaviour on an active object can still start tasks.
    if (sceneObject() == nullptr || !sceneObject()->activeInHierarchy() || IsDestroyRequested()) {
        Log::Error("Task couldn't be started because the scene object '" + name() + "' is inactive!");
        auto state = std::make_shared<TaskHandle::State>();
        state->done = true;
        return TaskHandle(state);
    }
    return Runtime::Current().tasks().Start(*this, std::move(task));
}

TaskHandle Behaviour::StartTask(std::string_view methodName) {
    const MethodOverload& method = NamedMethod(*this, methodName, "StartTask");
    // The method is called before the other overload checks for an active object, and before its
    // return type is known. A method that returns no Task has therefore already run when the
    // ArgumentError is raised.
    Value result = method.Invoke(Value(static_cast<Object*>(this)), {});
    Task* task = result.Unbox<Task>();
    if (task == nullptr)
        throw ArgumentError("StartTask: method '" + std::string(methodName) + "' does not return a task");
    return StartTask(std::move(*task));
}

void Behaviour::StopTask(const TaskHandle& handle) { Runtime::Current().tasks().Stop(handle); }
void Behaviour::StopAllTasks() { Runtime::Current().tasks().StopAll(*this); }

void Behaviour::Invoke(std::string_view methodName, float delay) {
    const MethodOverload& method = NamedMethod(*this, methodName, "Invoke");
    // The lambda keeps the address of the behaviour and of the overload found now, so both must
    // outlive the pending call. The final 0 marks a single call; InvokeRepeating cannot pass it,
    // as it demands a rate above 0.
    Runtime::Current().invokes().Schedule(*this, std::string(methodName),
                                          [this, &method] { method.Invoke(Value(static_cast<Object*>(this)), {}); },
                                          delay, 0.0f);
}

void Behaviour::InvokeRepeating(std::string_view methodName, float delay, float repeatRate) {
    // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
    if (!(repeatRate > 0.0f))
        throw ArgumentError("InvokeRepeating: repeat rate must be > 0, got " + std::to_string(repeatRate));
    const MethodOverload& method = NamedMethod(*this, methodName, "InvokeRepeating");
    Runtime::Current().invokes().Schedule(*this, std::string(methodName),
                                          [this, &method] { method.Invoke(Value(static_cast<Object*>(this)), {}); },
                                          delay, repeatRate);
}

void Behaviour::CancelInvoke() { Runtime::Current().invokes().CancelAll(*this); }
// The name is not looked up here, so an unknown one raises no error from NamedMethod.
void Behaviour::CancelInvoke(std::string_view methodName) { Runtime::Current().invokes().Cancel(*this, methodName); }
bool Behaviour::IsInvoking() const { return Runtime::Current().invokes().IsScheduled(*this); }
bool Behaviour::IsInvoking(std::string_view methodName) const {
    return Runtime::Current().invokes().IsScheduled(*this, methodName);
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterBehaviourType(Registry& r) {
    r.Add<Behaviour>("Engine::Behaviour", TypeKind::Class)
        .ScriptPath("Host.Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
        .Method("Invoke", &Behaviour::Invoke, {"methodName", "time"})
        .Method("InvokeRepeating", &Behaviour::InvokeRepeating, {"methodName", "time", "repeatRate"})
        .Method("CancelInvoke", static_cast<void (Behaviour::*)()>(&Behaviour::CancelInvoke))
        .Method("CancelInvoke", static_cast<void (Behaviour::*)(std::string_view)>(&Behaviour::CancelInvoke),
                {"methodName"})
        .Method("IsInvoking", static_cast<bool (Behaviour::*)() const>(&Behaviour::IsInvoking))
        .Method("IsInvoking", static_cast<bool (Behaviour::*)(std::string_view) const>(&Behaviour::IsInvoking),
                {"methodName"})
        .Method("StopAllCoroutines", &Behaviour::StopAllTasks);
}

}  // namespace Engine
