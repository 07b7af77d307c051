/*
 * Passes UI pointer events on to script callbacks and moves a rectangle along with a drag. The
 * components are independent; each looks up what it needs in Awake or Start and then reacts to
 * events. Callbacks are read when an event arrives, so scripts may set or replace them after
 * start.
 */
#include "screen/PointerRelays.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventTrigger.h"

void UIDragHandler::Awake() { instanceId = sceneObject()->GetInstanceID(); }

void UIDragComponent::Start() {
    rectTransform = sceneObject()->rectTransform();
    if (!rectTransform) Engine::Log::Error("UIDragComponent on '" + sceneObject()->name() + "': no UI rectangle");
}

void UIDragComponent::OnDrag(Engine::PointerEventData& e) {
    Engine::RectTransform* rect = rectTransform.Get();
    if (rect == nullptr) return;  // reported on start
    // Deltas add up from one event to the next: from (100, 50), drags of (5, 0) and (3, -2) end at
    // (108, 48).
    rect->SetAnchoredPosition(rect->anchoredPosition() + e.delta);
}

void ButtonClickPoint::OnPointerClick(Engine::PointerEventData& e) {
    if (OnPointClick) OnPointClick(e.pressPosition);
    if (OnPointClickWordlPosition) OnPointClickWordlPosition(e.pointerPressRaycast.worldPosition);
}

void EventTriggerUtil::Start() {
    // Read once, so eventTrigger has to be assigned before Start runs.
    Engine::EventTrigger* trigger = eventTrigger.Get();
    if (trigger == nullptr) {
        Engine::Log::Error("EventTriggerUtil on '" + sceneObject()->name() + "': eventTrigger is not set");
        return;
    }
    // The trigger may outlive this component; the listeners test this reference before they
    // report.
    const Engine::Ref<EventTriggerUtil> self(this);
    trigger->AddEntry(Engine::EventTriggerType::PointerDown).AddListener([self](Engine::BaseEventData&) {
        if (self) self->Report(1);
    });
    trigger->AddEntry(Engine::EventTriggerType::PointerUp).AddListener([self](Engine::BaseEventData&) {
        if (self) self->Report(2);
    });
    trigger->AddEntry(Engine::EventTriggerType::PointerExit);
}

void EventTriggerUtil::Report(int code) const {
    if (onEvent) onEvent(code);
    else Engine::Log::Error("EventTriggerUtil on '" + sceneObject()->name() + "': onEvent is not set");
}
