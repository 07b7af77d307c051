/*
 * Keeps the on/off state of toggles and applies their group's rules. Clicks and setters meet in
 * Toggle::Set, which may refuse a switch-off, then has the group turn the others off, updates the
 * graphic and notifies last. A toggle registers itself when enabled, or in SetGroup if already
 * active, and leaves on disable, destruction or a change of group.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace Engine {

Toggle::~Toggle() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::SetGroup(ToggleGroup* value) {
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = value;
    if (value != nullptr && isActiveAndEnabled()) {
        value->RegisterToggle(this);
        if (isOn_) value->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* value) {
    graphic_ = value;
    UpdateGraphic();
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
        // Toggles start on by default, so when several in one group are enabled in turn, the
        // latest one stays on.
        if (isOn_) g->NotifyToggleOn(this);
    }
    UpdateGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* g = group_.Get();
    if (!value && g != nullptr && isActiveAndEnabled() && !g->allowSwitchOff) {
        // The last toggle on in a group that does not allow switching off stays on.
        bool othersOn = false;
        for (const auto& t : g->toggles_)
            if (t.Get() != nullptr && t.Get() != this && t->isOn_) othersOn = true;
        if (!othersOn) return;
    }
    isOn_ = value;
    if (value && g != nullptr && isActiveAndEnabled()) g->NotifyToggleOn(this);
    UpdateGraphic();
    if (notify) onValueChanged_->Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
    const bool old = allowSwitchOff;
    // Without this, Set would refuse to turn off the last toggle that is on.
    allowSwitchOff = true;
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_))
        if (t) t->SetIsOn(false);
    allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    // Iterates over a copy because a listener may register or unregister toggles. The state is
    // written directly instead of through Set, and these listeners run even when the toggle that
    // came on was set without notifying.
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_))
        if (t && t.Get() != toggle && t->isOn_) {
            t->isOn_ = false;
            t->UpdateGraphic();
            t->onValueChanged_->Invoke(false);
        }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) toggles_.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also sweeps out entries whose toggle no longer exists.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.Get() == toggle; });
}

}  // namespace Engine
