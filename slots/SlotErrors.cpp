/*
 * Names an object by its chain of ancestors and puts that path into a single logged error line.
 */
#include "slots/SlotErrors.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"

namespace Orvane {

std::string ObjectPath(const Engine::Component& component) {
    std::vector<const Engine::SceneObject*> chain;
    for (const Engine::SceneObject* o = component.sceneObject(); o; o = o->ParentObject()) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The test is on the path so far, so an unnamed root adds no leading slash: "" then
        // "Reel_2" gives "Reel_2".
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return path;
}

void SlotError(std::string_view operation, const Engine::Component& owner, std::string_view what) {
    std::string line(operation);
    line += ": ";
    line += ObjectPath(owner);
    line += ": ";
    line += what;
    Engine::Debug::LogError(line);
}

}  // namespace Orvane
