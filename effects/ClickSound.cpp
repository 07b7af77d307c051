/*
 * Sends three pointer events through one check against Trigger, so a full press and release plays
 * the sound for the chosen event alone.
 */
#include "effects/ClickSound.h"

#include "effects/SoundPlayerManager.h"

namespace Orvane {

void ClickSound::OnPointerClick(Engine::PointerEventData&) { OnEvent(UIPlaySoundTrigger::PointerClick); }
void ClickSound::OnPointerDown(Engine::PointerEventData&) { OnEvent(UIPlaySoundTrigger::PointerDown); }
void ClickSound::OnPointerUp(Engine::PointerEventData&) { OnEvent(UIPlaySoundTrigger::PointerUp); }

std::string ClickSound::ClipName(UISoundMode mode) {
    // Stored codes may match no enumerator; those fall past the switch to the empty name.
    switch (mode) {
        case UISoundMode::click:
        case UISoundMode::confirm:
        case UISoundMode::cancel:
        case UISoundMode::close:
            return "click";
    }
    return "";
}

void ClickSound::OnEvent(UIPlaySoundTrigger event) {
    if (event != Trigger) return;
    SoundPlayerManager::Instance()->PlayGameSound(kBundleName, ClipName(UISound));
}

}  // namespace Orvane
