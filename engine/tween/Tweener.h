#pragma once
// Tweeners: tweens of one value. TweenerCore<T> drives a float, Vector2, Vector3 or
// Color from the value its getter reads at the start to `endValue`, writing each new
// value through its setter:
//     value = start + (end - start) x eased(t)          (Incremental loops add one
//                                                         change per finished loop)
// The start value is read when the tween starts (after its delay). With SetRelative
// the end value is start + the given end value. Made through DOTween::To.
#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenCallbacks.h"

namespace Engine {

class Tweener : public Tween {
protected:
    explicit Tweener(float duration) : Tween(TweenType::Tweener, duration) {}
};

template <class T>
class TweenerCore final : public Tweener {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TweenerCore> Create(DOGetter<T> getter, DOSetter<T> setter, T endValue, float duration) {
        return std::make_shared<TweenerCore>(Key{}, std::move(getter), std::move(setter), endValue, duration);
    }
    /// For Create only (the key is private).
    TweenerCore(Key, DOGetter<T> getter, DOSetter<T> setter, T endValue, float duration)
        : Tweener(duration), getter_(std::move(getter)), setter_(std::move(setter)), given_(endValue), end_(endValue) {}

    T startValue() const { return start_; }
    /// The end value (after the start: with a relative end already added).
    T endValue() const { return end_; }
    T changeValue() const { return change_; }

    /// Tweens from `fromValue` to the value current at the start instead (call before the
    /// start; with SetRelative, from current + fromValue).
    std::shared_ptr<TweenerCore> From(T fromValue) {
        from_ = true;
        fromValue_ = fromValue;
        return std::static_pointer_cast<TweenerCore>(shared_from_this());
    }

    /// A new end value; with `snapStartValue` the start is read again now.
    void ChangeEndValue(T newEndValue, bool snapStartValue = false) {
        given_ = newEndValue;
        if (!IsStarted()) return;
        if (snapStartValue && getter_) start_ = getter_();
        end_ = isRelative() ? start_ + given_ : given_;
        change_ = end_ - start_;
    }

    /// Adjusts the start and end values once they are known at the start (shortcut
    /// helpers use it: shortest rotation angles, for instance).
    void SetStartupAdjust(std::function<void(T& start, T& end)> adjust) { adjust_ = std::move(adjust); }

protected:
    void Startup() override {
        const T current = getter_ ? getter_() : T{};
        if (from_) {
            end_ = current;
            start_ = isRelative() ? current + fromValue_ : fromValue_;
        } else {
            start_ = current;
            end_ = isRelative() ? current + given_ : given_;
        }
        if (adjust_) adjust_(start_, end_);
        change_ = end_ - start_;
    }

    void ApplyAt(int loopIndex, float position) override {
        float progress = EasedProgress(position);
        if (loopType() == LoopType::Incremental) progress += static_cast<float>(loopIndex);
        if (setter_) setter_(start_ + change_ * progress);
    }

    void ReleaseTargets() override {
        getter_ = nullptr;
        setter_ = nullptr;
        adjust_ = nullptr;
    }

private:
    DOGetter<T> getter_;
    DOSetter<T> setter_;
    T given_{};
    T start_{};
    T end_{};
    T change_{};
    bool from_ = false;
    T fromValue_{};
    std::function<void(T&, T&)> adjust_;
};

}  // namespace Engine
