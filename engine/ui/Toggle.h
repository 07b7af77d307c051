#pragma once
// An on/off control. A click flips isOn (while interactable); a change of isOn runs
// onValueChanged with the new state. In a ToggleGroup, turning one toggle on turns the
// others off, and the last one on cannot be turned off unless allowSwitchOff is set.
// The optional `graphic` (a check mark) is shown exactly while the toggle is on.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class ToggleGroup;
using ToggleEvent = UiEvent<bool>;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    ~Toggle() override;

    bool isOn() const noexcept { return isOn_; }
    /// Sets the state; runs onValueChanged when it changed.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const noexcept { return group_.Get(); }
    void SetGroup(ToggleGroup* value);

    Graphic* graphic() const noexcept { return graphic_.Get(); }
    void SetGraphic(Graphic* value);

    ToggleEvent& onValueChanged() noexcept { return *onValueChanged_; }
    const std::shared_ptr<ToggleEvent>& onValueChangedShared() const noexcept { return onValueChanged_; }

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void UpdateGraphic();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
    std::shared_ptr<ToggleEvent> onValueChanged_ = std::make_shared<ToggleEvent>();
};

class ToggleGroup : public Behaviour {
public:
    ToggleGroup() = default;

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    /// Turns every toggle of the group off (notifying), allowSwitchOff or not.
    void SetAllTogglesOff();
    void NotifyToggleOn(Toggle* toggle);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);

private:
    friend class Toggle;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Engine
