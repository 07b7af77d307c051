#pragma once
// Base of the interactive controls (button, toggle, slider): an interactable flag that
// the canvas groups above can switch off, and an optional target graphic.
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable() const noexcept { return interactable_; }
    void SetInteractable(bool value) noexcept { interactable_ = value; }
    /// Interactable, active and enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;

    Graphic* targetGraphic() const noexcept { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* value) { targetGraphic_ = value; }

    /// Whether a pointer is pressed on / over this control.
    bool isPointerDown() const noexcept { return pointerDown_; }
    bool isPointerInside() const noexcept { return pointerInside_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    Selectable() = default;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace Engine
