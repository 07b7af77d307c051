#pragma once
// Forwards the animation events of the animator on this object to the scripts: the
// events authored with the function name "Event" call Event(stringParameter), which calls
// `OnEvent` with that name when a script has set it. The animator finds Event through the
// reflection registry, so the effects types must be registered (RegisterEffectsTypes).
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace Orvane {

class AnimatorEvent : public Engine::Behaviour {
public:
    std::function<void(const std::string&)> OnEvent;

    void Event(const std::string& _eventName) {
        if (OnEvent) OnEvent(_eventName);
    }
};

}  // namespace Orvane
