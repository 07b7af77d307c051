#pragma once
// CustomDataStruct::ObjPool<T>: one process-wide pool of idle T objects, first in first out,
// so that objects made often are reused instead of made anew.
//
//     auto obj = ObjPool<Cell>::instance().Get();   // idle or new (default-constructed)
//     ...
//     ObjPool<Cell>::instance().Release(std::move(obj));
//
// Release keeps the object when fewer than POOL_SIZE_LIMIT are idle and drops it otherwise;
// an object taken back keeps the state it was released with (the caller resets it).
// Releasing an object twice, or one still in use elsewhere, hands it out twice: don't.
// Every pool registers itself in ObjPoolBase's registry; ObjPoolBase::Cleanup() calls
// Dispose() on each (which keeps the idle objects) and empties the registry. Get and Release
// take the pool's lock, the registry its own: any thread may use a pool.
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace CustomDataStruct {

/// An object that can give itself back to its pool.
class IRelease {
public:
    virtual ~IRelease() = default;
    virtual void Release() = 0;
};

class ObjPoolBase {
public:
    virtual ~ObjPoolBase();
    ObjPoolBase(const ObjPoolBase&) = delete;
    ObjPoolBase& operator=(const ObjPoolBase&) = delete;

    /// Has no effect on the idle objects.
    virtual void Dispose() {}

    /// Registers `pool` (once) under the registry lock.
    static void AddInstance(ObjPoolBase* pool);
    /// Calls Dispose() on every registered pool, then empties the registry.
    static void Cleanup();
    /// Pools registered now.
    static int InstanceCount();

protected:
    ObjPoolBase() = default;
};

template <class T>
class ObjPool final : public ObjPoolBase {
public:
    static constexpr int POOL_SIZE_LIMIT = 1000;

    /// The process-wide pool of T (made and registered on first use).
    static ObjPool& instance() {
        static ObjPool pool;
        return pool;
    }

    /// An idle object, or a new one.
    std::shared_ptr<T> Get() {
        {
            std::lock_guard lock(mutex_);
            if (!pool_.empty()) {
                std::shared_ptr<T> obj = std::move(pool_.front());
                pool_.pop_front();
                return obj;
            }
        }
        return std::make_shared<T>();
    }

    /// Keeps `obj` when at most POOL_SIZE_LIMIT - 1 objects are idle; null is ignored.
    void Release(std::shared_ptr<T> obj) {
        if (!obj) return;
        std::lock_guard lock(mutex_);
        if (pool_.size() < static_cast<std::size_t>(POOL_SIZE_LIMIT)) pool_.push_back(std::move(obj));
    }

    int IdleCount() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(pool_.size());
    }

private:
    ObjPool() { AddInstance(this); }

    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<T>> pool_;
};

}  // namespace CustomDataStruct
