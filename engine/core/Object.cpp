/*
 * Gives each engine object its identity and ends its life. Construction takes the next instance id
 * and creates the token that Refs share; destruction clears the token's pointer, which turns those
 * Refs null. Destroy and DestroyImmediate free nothing themselves but pass the object to the
 * current runtime's lifecycle driver, and the registration at the end offers these operations to
 * scripts.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
namespace {
std::atomic<int> g_nextInstanceId{1};  // process-wide id sequence
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : life_(std::make_shared<detail::LifeToken>()), name_(std::move(name)), instanceId_(g_nextInstanceId++) {
    life_->object = this;
}

// Runs after the destructors of derived classes, so Refs still read non-null inside those. The
// token itself lives on while a Ref holds it.
Object::~Object() { life_->object = nullptr; }

std::string Object::ToString() const {
    // The name scripts know the type by; the C++ name for types scripts cannot reach.
    const TypeInfo* type = Registry::Instance().Find(std::type_index(typeid(*this)));
    return name_ + " (" + (type ? type->DisplayName() : DemangledTypeName(typeid(*this))) + ")";
}

// Null is ignored even when no runtime exists; for other objects Runtime::Current() throws if
// there is none.
void Destroy(Object* object, float delay) {
    if (object == nullptr) return;
    Runtime::Current().lifecycle().RequestDestroy(*object, delay);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    Runtime::Current().lifecycle().DestroyNow(*object);
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterObjectType(Registry& r) {
    r.Add<Object>("Engine::Object", TypeKind::Class)
        .ScriptPath("Host.Engine.Object")
        .Property("name", [](const Object& o) { return o.name(); },
                  [](Object& o, const std::string& n) { o.SetName(n); })
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Method("ToString", &Object::ToString)
        .StaticMethod("Destroy", [](Object* o) { Destroy(o); }, {"obj"})
        .StaticMethod("Destroy", [](Object* o, float delay) { Destroy(o, delay); }, {"obj", "t"})
        .StaticMethod("DestroyImmediate", [](Object* o) { DestroyImmediate(o); }, {"obj"});
}

}  // namespace Engine
