#pragma once
// The grid-building steps both reel creators share (SlotCommonCreator, ThalorReelCreator):
// checking the templates, parking the reel template, and placing clones. A build is all or
// nothing: ReelGrid::Build destroys, at once, every object it was given unless committed.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/templates/Instantiate.h"

namespace Orvane::ReelGrid {

/// The objects a build has made so far; destroyed with it unless Commit() ran.
class Build {
public:
    Build() = default;
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    ~Build();

    void Made(Engine::SceneObject* object) { made_.emplace_back(object); }
    void Commit() { made_.clear(); }

private:
    std::vector<Engine::Ref<Engine::SceneObject>> made_;
};

/// False (after logging "<operation>: <owner path>: no <field>" or "... has no UI
/// rectangle") unless `candidate` is alive and on a UI object.
bool CheckTemplate(std::string_view operation, const Engine::Component& owner, const Engine::Component* candidate,
                   std::string_view field);

/// The reel template under `owner`'s transform, named "Reel_1", at the local origin.
void ParkTemplate(const Engine::Component& owner, Engine::Component& reelTemplate);

/// Height (y) or width (x) of the UI rectangle of `component`'s object.
float RectHeight(const Engine::Component& component);
float RectWidth(const Engine::Component& component);

/// A clone of `original` under `parent`, named `name`, active, at local `position` (made
/// the parent's first child when `first`); recorded in `build`. Raises when the clone
/// could not be made.
template <class T>
T& Place(Build& build, T& original, Engine::Transform* parent, std::string name, const Engine::Vector3& position,
         bool first) {
    T* clone = Engine::Instantiate(original, parent, false);
    if (clone == nullptr) throw std::runtime_error("the clone of " + original.sceneObject()->name() + " failed");
    Engine::SceneObject* object = clone->sceneObject();
    build.Made(object);
    if (first) object->transform()->SetAsFirstSibling();
    object->SetName(std::move(name));
    object->SetActive(true);
    object->transform()->SetLocalPosition(position);
    return *clone;
}

}  // namespace Orvane::ReelGrid
