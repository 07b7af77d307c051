#pragma once
// Base of the services that are engine components: one instance per concrete type T
// (class X : public MonoSingleton<X>), found or created on first access and kept
// across scene loads.
//
// Instance(): the stored instance; else an active T already in the loaded scenes;
// else a new scene object named after T (e.g. "UpdateManager") with a T added to it,
// placed under the persistent "Boot" object (made, and marked persistent, when
// missing).
//
// Creation step: when a T is created, the base stores it as the instance if there is
// none (a second T never replaces the first), marks its scene object persistent and
// calls Init(). A class that has its own creation handler declares
//     static constexpr bool kOwnCreationHandler = true;
// and then the base creation step never runs for it: no Init(), no persistence, and
// its instance is stored by Instance() alone. HasOwnCreationHandler() reports this.
//
// DestroySelf(): Dispose(), forget the instance, destroy the scene object; the next
// Instance() makes a fresh one. Main thread only.
#include <string>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace detail {
/// "UpdateManager" for Orvane::UpdateManager: the type's name without its namespace.
std::string SimpleTypeName(const std::type_info& type);
}  // namespace detail

template <class T>
class MonoSingleton : public Engine::Behaviour {
public:
    /// The instance, found or created first; never null after the call.
    static T* Instance() {
        if (!mInstance) mInstance = Engine::FindObjectOfType<T>();
        if (!mInstance) {
            Engine::SceneObject* object = Engine::SceneObject::Create(detail::SimpleTypeName(typeid(T)));
            T* created = object->AddComponent<T>();  // the creation step runs in here
            mInstance = created;
            Engine::SceneObject* boot = Engine::SceneObject::Find("Boot");
            if (boot == nullptr) {
                boot = Engine::SceneObject::Create("Boot");
                Engine::DontDestroyOnLoad(boot);
            }
            object->transform()->SetParent(boot->transform());
        }
        return mInstance.Get();
    }

    /// The stored instance without finding or creating one (null when none).
    static T* CurrentInstance() noexcept { return mInstance.Get(); }

    static constexpr bool HasOwnCreationHandler() {
        if constexpr (requires { T::kOwnCreationHandler; }) return T::kOwnCreationHandler;
        else return false;
    }

    /// Forces the instance into existence (through the Instance() call that precedes it).
    void Startup() {}

    virtual void Dispose() {}

    void DestroySelf() {
        Dispose();
        mInstance = nullptr;
        Engine::Destroy(sceneObject());
    }

protected:
    MonoSingleton() = default;

    virtual void Init() {}

    /// The base creation step (skipped for classes with their own creation handler).
    void Awake() override {
        if constexpr (!HasOwnCreationHandler()) {
            if (!mInstance) mInstance = static_cast<T*>(this);
            Engine::DontDestroyOnLoad(sceneObject());
            Init();
        }
    }

private:
    static inline Engine::Ref<T> mInstance;  // one per T
};
