#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

void Component::SetName(std::string name) {
    if (owner_) owner_->SetName(std::move(name));
    else Object::SetName(std::move(name));
}

}  // namespace Engine
