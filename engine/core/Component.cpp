/*
 * Ties a component to the scene object that owns it. The transform comes from that owner and a
 * rename is passed on to it; with no owner, the transform is null and the name is set on the
 * component itself. The reflection entry gives scripts the same links, plus a component look-up by
 * type name on the owning object.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"

namespace Engine {

// A freed component changes what the canvas walk sees, whichever path freed it.
Component::~Component() { NoteSceneStructureChanged(); }

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

void Component::SetName(std::string name) {
    if (owner_) owner_->SetName(std::move(name));
    else Object::SetName(std::move(name));
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

Component* FindComponentByTypeName(const SceneObject& object, std::string_view typeName);

void RegisterComponentType(Registry& r) {
    // GetComponent dereferences sceneObject(), so scripts may call it only on an attached
    // component.
    r.Add<Component>("Engine::Component", TypeKind::Class)
        .ScriptPath("Host.Engine.Component")
        .Base<Object>()
        .Property("sceneObject", &Component::sceneObject)
        .Property("transform", &Component::transform)
        .Method("GetComponent",
                [](const Component& c, const std::string& type) { return FindComponentByTypeName(*c.sceneObject(), type); },
                {"type"});
}

}  // namespace Engine
