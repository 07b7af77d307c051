#pragma once
// The interface click of a button: plays the click sound when its object is clicked,
// pressed or released, whichever `Trigger` names. The sound is the clip "click" of the
// bundle "lobby/uiclicksound" for every UISound mode 1 to 4 (a mode outside those asks
// for the clip ""), played as a game sound through SoundPlayerManager::Instance(), so it
// obeys canPlayGameSound and needs an idle game channel.
//
// The pointer events come from the engine's UI event system; like every handler, this
// component makes its object the receiver of those events (they stop bubbling here).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventInterfaces.h"

namespace Orvane {

/// Which pointer event plays the sound (the codes are stored by scenes and templates).
enum class UIPlaySoundTrigger {
    PointerClick = 0,
    PointerDown = 1,
    PointerUp = 4,
};

/// The kind of interface sound (the codes are stored by scenes and templates).
enum class UISoundMode {
    click = 1,
    confirm = 2,
    cancel = 3,
    close = 4,
};

class ClickSound : public Engine::Behaviour,
                   public Engine::IPointerClickHandler,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler {
public:
    static constexpr const char* kBundleName = "lobby/uiclicksound";

    UIPlaySoundTrigger Trigger = UIPlaySoundTrigger::PointerClick;
    UISoundMode UISound = UISoundMode::click;

    void OnPointerClick(Engine::PointerEventData& eventData) override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

    /// The clip a mode plays: "click" for 1 to 4, "" for any other code.
    static std::string ClipName(UISoundMode mode);

private:
    /// Plays the sound when `event` is the configured trigger.
    void OnEvent(UIPlaySoundTrigger event);
};

}  // namespace Orvane
