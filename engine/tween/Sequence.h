#pragma once
// A sequence: a timeline of tweens, intervals and callbacks played as one tween.
//
// Append puts a tween after everything so far, Join starts it with the last appended
// or inserted one, Insert at a given time; AppendInterval adds an empty stretch and
// AppendCallback/InsertCallback a call at a time. Items can be added only before the
// sequence starts, and a tween only while it has not started and belongs to no other
// sequence; a nested tween plays once per sequence loop (its own finite loops and
// delay included), is driven by the sequence alone (its own Kill/Complete/Pause are
// ignored) and dies with it. A sequence eases linearly unless told otherwise.
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace Engine {

class Sequence final : public Tween {
    struct Key {
        explicit Key() = default;
    };

public:
    using SequencePtr = std::shared_ptr<Sequence>;

    static SequencePtr Create();
    /// For Create only (the key is private).
    explicit Sequence(Key);

    SequencePtr Append(const Tween::Ptr& tween);
    SequencePtr Join(const Tween::Ptr& tween);
    SequencePtr Insert(float atPosition, const Tween::Ptr& tween);
    SequencePtr AppendInterval(float interval);
    SequencePtr AppendCallback(TweenCallback callback);
    SequencePtr InsertCallback(float atPosition, TweenCallback callback);

    int itemCount() const noexcept { return static_cast<int>(items_.size()); }

protected:
    void Startup() override {}
    void ApplyAt(int loopIndex, float position) override;
    void ReleaseTargets() override;

private:
    struct Item {
        float start = 0;
        float length = 0;
        Tween::Ptr tween;        // null for a callback
        TweenCallback callback;  // empty for a tween
    };

    bool CanAdd(const char* what) const;
    bool Adopt(const Tween::Ptr& tween);
    void AddItem(Item item);
    SequencePtr Self();

    std::vector<Item> items_;
    float lastStart_ = 0;       // where the last appended or inserted tween starts (for Join)
    float lastPosition_ = -1;   // the sequence time shown last (-1: none this loop)
    int lastLoop_ = -1;
};

}  // namespace Engine
