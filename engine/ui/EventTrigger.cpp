#include "engine/ui/EventTrigger.h"

namespace Engine {

TriggerEvent& EventTrigger::AddEntry(EventTriggerType kind) {
    Entry entry;
    entry.eventID = kind;
    triggers.push_back(entry);
    return *triggers.back().callback;
}

void EventTrigger::Execute(EventTriggerType kind, BaseEventData& data) {
    // A copy: an action may change the list.
    const std::vector<Entry> entries = triggers;
    for (const Entry& e : entries)
        if (e.eventID == kind && e.callback) e.callback->Invoke(data);
}

}  // namespace Engine
