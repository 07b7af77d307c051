#include "engine/core/Object.h"

#include <atomic>
#include <typeinfo>

#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Runtime.h"

namespace Engine {
namespace {
std::atomic<int> g_nextInstanceId{1};  // process-wide id sequence
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : life_(std::make_shared<detail::LifeToken>()), name_(std::move(name)), instanceId_(g_nextInstanceId++) {
    life_->object = this;
}

Object::~Object() { life_->object = nullptr; }

std::string Object::ToString() const {
    return name_ + " (" + DemangledTypeName(typeid(*this)) + ")";
}

void Destroy(Object* object, float delay) {
    if (object == nullptr) return;
    Runtime::Current().lifecycle().RequestDestroy(*object, delay);
}

void DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    Runtime::Current().lifecycle().DestroyNow(*object);
}

}  // namespace Engine
