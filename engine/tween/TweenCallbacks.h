#pragma once
// The callback, getter and setter types of the tween library. Scripts hand functions of
// these signatures to tweens (they cross the binder as functions).
#include <functional>

namespace Engine {

/// A callback without arguments: completion, update, kill, step completion.
using TweenCallback = std::function<void()>;

/// Reads the current value of a tweened quantity.
template <class T>
using DOGetter = std::function<T()>;

/// Writes a new value of a tweened quantity.
template <class T>
using DOSetter = std::function<void(T)>;

}  // namespace Engine
