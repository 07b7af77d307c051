#pragma once
// A lock-protected list of registered pointers (the pools' registries): each pointer once, in
// registration order; TakeAll() empties it and hands the pointers over, so that the caller
// works on them outside the lock.
#include <algorithm>
#include <mutex>
#include <vector>

template <class T>
class LockedList {
public:
    void Add(T* item) {
        if (!item) return;
        std::lock_guard lock(mutex_);
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    }
    void Remove(T* item) {
        std::lock_guard lock(mutex_);
        std::erase(items_, item);
    }
    std::vector<T*> TakeAll() {
        std::vector<T*> taken;
        std::lock_guard lock(mutex_);
        taken.swap(items_);
        return taken;
    }
    int Size() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(items_.size());
    }

private:
    mutable std::mutex mutex_;
    std::vector<T*> items_;
};
