#pragma once
// Weak handle to an engine object: reads as null once the object has been freed.
//
// Engine objects are owned by the scene tree (or by their asset bundle); everything
// else keeps a Ref. A Ref to a freed object compares equal to nullptr. Main thread only.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object ? static_cast<const Object*>(object)->LifeToken() : nullptr) {}
    Ref(T& object) : Ref(&object) {}

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The object, or null when unset or freed.
    T* Get() const noexcept { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    /// Whether this Ref ever pointed at an object that has since been freed.
    bool IsDangling() const noexcept { return life_ && !life_->object; }

    void Reset() noexcept {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::LifeToken> life_;
};

/// True when the reference is unset or its object has been freed (scripts' IsNull).
template <class T>
bool IsNull(const Ref<T>& ref) noexcept {
    return ref.Get() == nullptr;
}

/// Checked down-cast: null when the object is not a T (or is freed).
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace Engine
