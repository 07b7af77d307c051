#pragma once
// Base of every engine object: scene objects, components and assets.
//
// An object has an instance id, a name and a life token. `Ref<T>` handles share the
// token and read as null once the object has been freed, so nobody but the owner
// ever holds a dangling pointer. Destroy() only marks the object; the engine frees it
// at the end of the frame (DestroyImmediate frees at once).
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Object;
class TypeInfo;

namespace detail {
/// Shared between an object and its Refs; `object` is cleared when the object is freed.
struct LifeToken {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const noexcept { return instanceId_; }

    const std::string& name() const noexcept { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    /// True from the moment destruction was requested (the object may still be in memory
    /// until the end of the frame; its Refs still read it until then).
    bool IsDestroyRequested() const noexcept { return destroyRequested_; }

    /// The reflected type of this object's dynamic class, or null when that class is
    /// not registered (then the nearest registered base is found through NearestType()).
    const TypeInfo* GetTypeInfo() const;

    /// The life token shared with Refs.
    const std::shared_ptr<detail::LifeToken>& LifeToken() const noexcept { return life_; }

    /// "name (TypeName)" as the engine prints objects.
    std::string ToString() const;

    /// Asks whoever owns this object (an asset bundle, say) to free it now. Scene objects
    /// and components are freed by the scene tree instead; false when this object cannot
    /// be freed this way.
    virtual bool ReleaseFromOwner() { return false; }

private:
    friend class LifecycleDriver;
    std::shared_ptr<detail::LifeToken> life_;
    std::string name_;
    int instanceId_;
    bool destroyRequested_ = false;
    bool beingFreed_ = false;
};

/// Requests destruction of `object` (a scene object, a component, or an asset owned by
/// the engine) at the end of the current frame, or after `delay` seconds of scaled time.
void Destroy(Object* object, float delay = 0.0f);
/// Frees `object` now: callbacks run and Refs read null before this returns.
void DestroyImmediate(Object* object);

}  // namespace Engine
