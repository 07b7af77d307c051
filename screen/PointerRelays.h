#pragma once
// Relays from the UI's pointer events to callbacks the scripts set, and a draggable
// rectangle. Each callback runs on the main thread from the event system, and only when set.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventInterfaces.h"

namespace Engine {
class EventTrigger;
class RectTransform;
}  // namespace Engine

/// Hands each of six pointer events (press, click, release, drag start, drag, drag end) to
/// its callback. `instanceId` is the scene object's instance id, taken when created.
class UIDragHandler : public Engine::Behaviour,
                      public Engine::IPointerDownHandler,
                      public Engine::IPointerClickHandler,
                      public Engine::IPointerUpHandler,
                      public Engine::IBeginDragHandler,
                      public Engine::IDragHandler,
                      public Engine::IEndDragHandler {
public:
    using PointerAction = std::function<void(Engine::PointerEventData)>;

    PointerAction OnPointerDownAction;
    PointerAction OnPointerClickAction;
    PointerAction OnPointerUpAction;
    PointerAction OnBeginDragAction;
    PointerAction OnDragAction;
    PointerAction OnEndDragAction;
    int instanceId = 0;

    int GetID() const noexcept { return instanceId; }
    /// Helpers for the scripts: a + b and a - b.
    static Engine::Vector3 Add(const Engine::Vector3& a, const Engine::Vector3& b) { return a + b; }
    static Engine::Vector3 Sub(const Engine::Vector3& a, const Engine::Vector3& b) { return a - b; }

    void OnPointerDown(Engine::PointerEventData& e) override { Relay(OnPointerDownAction, e); }
    void OnPointerClick(Engine::PointerEventData& e) override { Relay(OnPointerClickAction, e); }
    void OnPointerUp(Engine::PointerEventData& e) override { Relay(OnPointerUpAction, e); }
    void OnBeginDrag(Engine::PointerEventData& e) override { Relay(OnBeginDragAction, e); }
    void OnDrag(Engine::PointerEventData& e) override { Relay(OnDragAction, e); }
    void OnEndDrag(Engine::PointerEventData& e) override { Relay(OnEndDragAction, e); }

protected:
    void Awake() override;

private:
    static void Relay(const PointerAction& action, const Engine::PointerEventData& e) {
        if (action) action(e);
    }
};

/// Lets the user drag its UI rectangle: each drag adds the event's delta (screen pixels,
/// no canvas scaling) to the anchored position. `rectTransform` is taken on start.
class UIDragComponent : public Engine::Behaviour,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler {
public:
    Engine::Ref<Engine::RectTransform> rectTransform;

    void OnBeginDrag(Engine::PointerEventData&) override {}
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData&) override {}

protected:
    void Start() override;
};

/// On a click: OnPointClick(press position, screen pixels), then
/// OnPointClickWordlPosition(the world position hit when the press began).
class ButtonClickPoint : public Engine::Behaviour, public Engine::IPointerClickHandler {
public:
    std::function<void(Engine::Vector2)> OnPointClick;
    std::function<void(Engine::Vector3)> OnPointClickWordlPosition;

    void OnPointerClick(Engine::PointerEventData& e) override;
};

/// On start, adds to `eventTrigger`: press -> onEvent(1), release -> onEvent(2), and an
/// entry for the pointer leaving with no action. A missing trigger is logged as an error.
class EventTriggerUtil : public Engine::Behaviour {
public:
    Engine::Ref<Engine::EventTrigger> eventTrigger;
    std::function<void(int)> onEvent;

protected:
    void Start() override;

private:
    void Report(int code) const;
};
