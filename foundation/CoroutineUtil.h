#pragma once
// Persistent component on which frame-stepped tasks can be started by method name.
#include <string_view>

#include "engine/tasks/Task.h"
#include "foundation/MonoSingleton.h"

class CoroutineUtil : public MonoSingleton<CoroutineUtil> {
public:
    /// Starts, on this component, the reflected task method named `methodName` and
    /// returns its handle. An empty name raises Engine::ArgumentError, an unknown one
    /// Engine::NotFoundError.
    Engine::TaskHandle StartCoroutine1(std::string_view methodName) { return StartTask(methodName); }
};

/// An empty component that only hosts frame-stepped tasks.
class Coroutine_Runner : public Engine::Behaviour {};

/// Marks its scene object persistent across scene loads when it starts.
class DontDestroy : public Engine::Behaviour {
protected:
    void Start() override { Engine::DontDestroyOnLoad(sceneObject()); }
};
