#pragma once
// CustomDataStruct::BetterDelegate: pools of reusable callback actions, so that handing a
// callback around (to a timer, a task, a script) makes no new object each time.
//
//     auto action = BetterDelegate::GetAction(DelegateCallback(0, [](auto) { ... }));
//     action->Invoke();
//     action->Release();   // back to its pool (at most POOL_SIZE_LIMIT idle per pool)
//
// A DelegateAction carries a callback of zero to six arguments (script values) and zero to
// three bound arguments (mArg1..mArg3): Invoke(a...) calls the callback with the bound
// arguments followed by a...; a callback whose parameter count does not match is not called
// and an error is logged: "<callback type> signature not match!" and, on the next line,
// "<callback type> params are : <parameter types joined by ", ">". A script function takes
// any number of arguments.
//
// Thread safety: every pool and the registry of pools take their own lock; actions may be
// taken and released on any thread (one action is used by one thread at a time).
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/reflect/Value.h"

namespace CustomDataStruct {

/// A callback of a fixed number of arguments (0..6), or of any number (a script function).
class DelegateCallback {
public:
    using Body = std::function<void(std::span<const Engine::Value> args)>;
    static constexpr int kAnyCount = -1;
    static constexpr int kMaxParams = 6;

    DelegateCallback() = default;
    /// ArgumentError when `parameterCount` is outside 0..6.
    DelegateCallback(int parameterCount, Body body);
    /// A script function: takes whatever it is given.
    static DelegateCallback AnyCount(Body body);

    explicit operator bool() const noexcept { return static_cast<bool>(body_); }
    int parameterCount() const noexcept { return count_; }
    bool Accepts(std::size_t argumentCount) const noexcept;
    void Call(std::span<const Engine::Value> args) const { body_(args); }
    /// "DelegateCallback<Value, Value>" (two parameters), "DelegateCallback" (none).
    std::string TypeName() const;
    /// "Value, Value".
    std::string ParamNames() const;

private:
    int count_ = 0;
    Body body_;
};

/// Interface of the pooled actions.
class IDelegateAction {
public:
    virtual ~IDelegateAction() = default;
    virtual void Invoke() = 0;
    virtual void Invoke(const Engine::Value& a1) = 0;
    virtual void Invoke(const Engine::Value& a1, const Engine::Value& a2) = 0;
    virtual void Invoke(const Engine::Value& a1, const Engine::Value& a2, const Engine::Value& a3) = 0;
    /// Back to the pool; the callback and bound arguments are dropped. A second Release (or
    /// one on an action already idle) does nothing.
    virtual void Release() = 0;
};

/// A registered pool: Release takes an action back, Cleanup empties the pool.
class IDelegateBase {
public:
    virtual ~IDelegateBase() = default;
    virtual void Release(std::shared_ptr<IDelegateAction> action) = 0;
    virtual void Cleanup() = 0;
};

class BetterDelegate {
public:
    class DelegateAction;

    /// An idle action of the pool for the number of bound arguments (or a new one) carrying
    /// `callback` and `bound` (at most three).
    static std::shared_ptr<IDelegateAction> GetAction(DelegateCallback callback);
    static std::shared_ptr<IDelegateAction> GetAction(DelegateCallback callback, std::span<const Engine::Value> bound);

    /// Registers / unregisters a pool (under the registry lock).
    static void Add(IDelegateBase* pool);
    static void Remove(IDelegateBase* pool);
    /// Empties every registered pool and the registry (a pool registers again when next used).
    static void Cleanup();
    /// Idle actions in the pool for `boundCount` bound arguments.
    static int IdleCount(std::size_t boundCount);

    /// "<name> signature not match!\n<name> params are : <params>"
    static void LogError(const DelegateCallback& callback);
};

class BetterDelegate::DelegateAction : public IDelegateAction, public std::enable_shared_from_this<DelegateAction> {
public:
    static constexpr int POOL_SIZE_LIMIT = 100;
    static constexpr std::size_t kMaxBound = 3;

    void Invoke() override;
    void Invoke(const Engine::Value& a1) override;
    void Invoke(const Engine::Value& a1, const Engine::Value& a2) override;
    void Invoke(const Engine::Value& a1, const Engine::Value& a2, const Engine::Value& a3) override;
    void Release() override;

    /// Made by the pools only (GetAction).
    DelegateAction() = default;

private:
    friend class BetterDelegate;
    void InvokeWith(std::span<const Engine::Value> args);

    DelegateCallback mCallback;
    std::array<Engine::Value, kMaxBound> mArgs;  // mArg1..mArg3
    std::size_t mBoundCount = 0;
    bool mIdle = false;
};

}  // namespace CustomDataStruct
