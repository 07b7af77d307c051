/*
 * Recycles callback actions through four pools, one for each bound-argument count from 0 to 3.
 * GetAction takes an idle action from the matching pool, or makes one, and fills it. The Invoke
 * overloads all end in InvokeWith, which puts the bound values before the passed ones. Release
 * empties the action and queues it again in the pool its bound count selects. A pool enters the
 * shared registry on first use, which is how BetterDelegate::Cleanup finds it.
 */
#include "foundation/BetterDelegate.h"

#include <algorithm>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "foundation/LockedList.h"

namespace CustomDataStruct {

namespace {

constexpr std::size_t kPoolCount = BetterDelegate::DelegateAction::kMaxBound + 1;

LockedList<IDelegateBase>& instanceList() {
    static LockedList<IDelegateBase> list;
    return list;
}

/// The idle actions with one number of bound arguments, first in first out.
class ActionPool final : public IDelegateBase {
public:
    std::shared_ptr<BetterDelegate::DelegateAction> Take() {
        // Must come before the lock: Register takes the same non-recursive mutex.
        Register();
        std::lock_guard lock(mutex_);
        if (pool_.empty()) return std::make_shared<BetterDelegate::DelegateAction>();
        auto action = std::move(pool_.front());
        pool_.pop_front();
        return action;
    }

    // The action picks its pool from its own bound count, so it need not return to this one.
    void Release(std::shared_ptr<IDelegateAction> action) override {
        if (action) action->Release();
    }

    /// Keeps `action` when fewer than the limit are idle.
    void Keep(std::shared_ptr<BetterDelegate::DelegateAction> action) {
        Register();
        std::lock_guard lock(mutex_);
        if (pool_.size() < static_cast<std::size_t>(BetterDelegate::DelegateAction::POOL_SIZE_LIMIT))
            pool_.push_back(std::move(action));
    }

    void Cleanup() override {
        // Declared outside the locked scope, so the actions are destroyed after the mutex is
        // released.
        std::deque<std::shared_ptr<BetterDelegate::DelegateAction>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(pool_);
            // The registry has let go of this pool by now; clearing the flag makes the next Take
            // or Keep add it again.
            registered_ = false;
        }
    }

    int IdleCount() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(pool_.size());
    }

    /// Serialises the idle flag of the actions of this pool.
    std::mutex& mutex() { return mutex_; }

private:
    // The flag changes under the lock, so one thread alone goes on to Add, which runs unlocked to
    // avoid nesting the pool and registry locks.
    void Register() {
        {
            std::lock_guard lock(mutex_);
            if (registered_) return;
            registered_ = true;
        }
        BetterDelegate::Add(this);
    }

    std::mutex mutex_;
    std::deque<std::shared_ptr<BetterDelegate::DelegateAction>> pool_;
    bool registered_ = false;
};

// The index is not checked here; callers must pass 0 to 3.
ActionPool& PoolFor(std::size_t boundCount) {
    static std::array<ActionPool, kPoolCount> pools;
    return pools[boundCount];
}

}  // namespace

DelegateCallback::DelegateCallback(int parameterCount, Body body) : count_(parameterCount), body_(std::move(body)) {
    if (parameterCount < 0 || parameterCount > kMaxParams)
        throw Engine::ArgumentError("DelegateCallback: takes 0 to 6 parameters, not " + std::to_string(parameterCount));
}

DelegateCallback DelegateCallback::AnyCount(Body body) {
    DelegateCallback callback;
    callback.count_ = kAnyCount;
    callback.body_ = std::move(body);
    return callback;
}

bool DelegateCallback::Accepts(std::size_t argumentCount) const noexcept {
    // Any-count is tested first because -1 cast to size_t becomes a huge number that matches
    // nothing.
    return count_ == kAnyCount || static_cast<std::size_t>(count_) == argumentCount;
}

std::string DelegateCallback::TypeName() const {
    if (count_ == kAnyCount) return "DelegateCallback<...>";
    if (count_ == 0) return "DelegateCallback";
    return "DelegateCallback<" + ParamNames() + ">";
}

std::string DelegateCallback::ParamNames() const {
    if (count_ == kAnyCount) return "...";
    std::string names;
    for (int i = 0; i < count_; ++i) names += i == 0 ? "Value" : ", Value";
    return names;
}

std::shared_ptr<IDelegateAction> BetterDelegate::GetAction(DelegateCallback callback) {
    return GetAction(std::move(callback), {});
}

std::shared_ptr<IDelegateAction> BetterDelegate::GetAction(DelegateCallback callback,
                                                           std::span<const Engine::Value> bound) {
    // Checked before PoolFor, since four bound values would index past the last pool.
    if (bound.size() > DelegateAction::kMaxBound)
        throw Engine::ArgumentError("BetterDelegate.GetAction: at most three bound arguments");
    ActionPool& pool = PoolFor(bound.size());
    std::shared_ptr<DelegateAction> action = pool.Take();
    {
        std::lock_guard lock(pool.mutex());
        action->mIdle = false;
    }
    action->mCallback = std::move(callback);
    // Also decides which pool Release uses, so it must stay unchanged while the action is out.
    action->mBoundCount = bound.size();
    std::copy(bound.begin(), bound.end(), action->mArgs.begin());
    return action;
}

void BetterDelegate::Add(IDelegateBase* pool) { instanceList().Add(pool); }

void BetterDelegate::Remove(IDelegateBase* pool) { instanceList().Remove(pool); }

void BetterDelegate::Cleanup() {
    // Outside the registry lock: a pool's Cleanup takes its own lock.
    for (IDelegateBase* pool : instanceList().TakeAll()) pool->Cleanup();
}

int BetterDelegate::IdleCount(std::size_t boundCount) {
    if (boundCount >= kPoolCount) return 0;
    return PoolFor(boundCount).IdleCount();
}

void BetterDelegate::LogError(const DelegateCallback& callback) {
    const std::string name = callback.TypeName();
    Engine::Debug::LogError(name + " signature not match!\n" + name + " params are : " + callback.ParamNames());
}

void BetterDelegate::DelegateAction::Invoke() { InvokeWith({}); }

void BetterDelegate::DelegateAction::Invoke(const Engine::Value& a1) {
    const std::array args{a1};
    InvokeWith(args);
}

void BetterDelegate::DelegateAction::Invoke(const Engine::Value& a1, const Engine::Value& a2) {
    const std::array args{a1, a2};
    InvokeWith(args);
}

void BetterDelegate::DelegateAction::Invoke(const Engine::Value& a1, const Engine::Value& a2, const Engine::Value& a3) {
    const std::array args{a1, a2, a3};
    InvokeWith(args);
}

void BetterDelegate::DelegateAction::InvokeWith(std::span<const Engine::Value> args) {
    if (!mCallback) return;  // released: nothing to call
    // With two bound values and a three-parameter callback, Invoke(a) gives 2 + 1 = 3 and runs;
    // Invoke(a, b) gives 4 and only logs.
    if (!mCallback.Accepts(mBoundCount + args.size())) {
        LogError(mCallback);
        return;
    }
    if (mBoundCount == 0) {
        mCallback.Call(args);
        return;
    }
    // Six slots suffice: at most three bound values plus the three that the longest Invoke passes.
    std::array<Engine::Value, kMaxBound * 2> all;
    std::copy_n(mArgs.begin(), mBoundCount, all.begin());
    std::copy(args.begin(), args.end(), all.begin() + static_cast<std::ptrdiff_t>(mBoundCount));
    mCallback.Call(std::span<const Engine::Value>(all.data(), mBoundCount + args.size()));
}

void BetterDelegate::DelegateAction::Release() {
    ActionPool& pool = PoolFor(mBoundCount);
    {
        // Test and set share one lock, so of two Release calls only the first goes on. The lock
        // ends before Keep, which takes it again.
        std::lock_guard lock(pool.mutex());
        if (mIdle) return;
        mIdle = true;
    }
    // Cleared before Keep, because once queued the action may be taken and refilled by another
    // thread.
    mCallback = {};
    mArgs = {};
    // Needs an owning shared_ptr, which Take provides through make_shared. With 100 already idle,
    // the action is not queued and dies with its last holder.
    pool.Keep(shared_from_this());
}

}  // namespace CustomDataStruct
