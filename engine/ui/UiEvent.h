#pragma once
// An event with a list of actions (a button's onClick, a slider's onValueChanged).
//
// Invoke calls the actions in the order they were added, on a copy of the list, so an
// action may add or remove listeners. An action that throws is logged and the others
// still run. AddListener returns an id for RemoveListener; actions that came from
// scripts are also removed by the identity of their function value.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace Engine {

template <class... Args>
class UiEvent {
public:
    using Action = std::function<void(Args...)>;

    /// Adds `action` (an empty function is ignored: returns 0). `key` identifies the action
    /// for RemoveListenerByKey (a script function's identity); null for none.
    int AddListener(Action action, const void* key = nullptr) {
        if (!action) return 0;
        const int id = nextId_++;
        listeners_.push_back(Listener{id, key, std::make_shared<Action>(std::move(action))});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }
    void RemoveListenerByKey(const void* key) {
        if (key == nullptr) return;
        std::erase_if(listeners_, [key](const Listener& l) { return l.key == key; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetListenerCount() const noexcept { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) {
            try {
                (*l.action)(args...);
            } catch (const std::exception& e) {
                LogEscapedException("a UI event listener", e);
            }
        }
    }

private:
    struct Listener {
        int id;
        const void* key;
        std::shared_ptr<Action> action;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace Engine
