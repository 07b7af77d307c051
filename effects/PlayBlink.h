#pragma once
// Makes its object blink: the scale switches between full and zero every `timeInterval`
// seconds (scaled time) until it has been hidden `blinkCount` times.
//
// Play() activates the object, cancels a blink under way, shows the object at full scale,
// plays the animator's state "show" from its start (when the object has an animator) and
// runs ChangeScale() at once and then every `timeInterval` seconds, as the repeating
// invocation "ChangeScale". ChangeScale() alternates: it shows the object (scale 1) when
// `one` is set and clears it; otherwise it sets `one`, hides the object (scale 0) and
// counts the hiding in `curBlickCount`. The hiding that reaches `blinkCount` ends the
// blink, showing the object again when `endShow` is set. With the defaults the object is
// hidden from 0.4 s to 0.8 s and from 1.2 s to 1.6 s and ends visible at 2.0 s.
//
// A count below 1 ends the blink at its first hiding (the count is reached or passed).
// A `timeInterval` that is not above 0 makes Play raise ArgumentError naming it, before
// anything changes. Disabling the component hides the object and ends the blink.
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane {

class PlayBlink : public Engine::Behaviour {
public:
    static constexpr const char* kStepName = "ChangeScale";
    static constexpr const char* kShowState = "show";

    float timeInterval = 0.4f;
    int blinkCount = 3;
    int curBlickCount = 0;
    bool endShow = true;
    bool one = true;
    /// The animator on the same object (found when the component wakes), or none.
    Engine::Ref<Engine::Animator> animator;

    void Play();
    void ChangeScale();

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace Orvane
