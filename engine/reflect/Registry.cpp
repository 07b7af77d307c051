/*
 * Keeps the type entries and finds them by C++ type, by name or by script path. types_ owns the
 * entries through unique_ptr, so the raw pointers held by the maps stay valid while the vector
 * grows. CreateType indexes an entry by type and name, and SetScriptPath looks after the third
 * index. NearestType caches its scans under a mutex, and adding a type empties that cache because
 * the newcomer may be a closer ancestor.
 */
#include "engine/reflect/Registry.h"

#include "engine/core/Errors.h"
#include "engine/core/Object.h"

namespace Engine {

Registry::Registry() = default;
Registry::~Registry() = default;

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

TypeInfo& Registry::CreateType(std::type_index type, std::string name, TypeKind kind) {
    // The checks all run before the first insertion, so a rejected type leaves the tables
    // unchanged.
    if (const auto it = byType_.find(type); it != byType_.end())
        throw ReflectionError("type already registered: " + it->second->name());
    if (name.empty()) throw ArgumentError("a registered type needs a name");
    if (byName_.contains(name)) throw ReflectionError("type name already registered: " + name);
    auto info = std::make_unique<TypeInfo>(type, std::move(name), kind);
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    byType_.emplace(type, &ref);
    byName_.emplace(ref.name(), &ref);
    ForgetNearestTypes();
    return ref;
}

void Registry::SetScriptPath(TypeInfo& type, std::string path) {
    // Without this return, setting the same path twice would find the type's own index entry and
    // be refused as a duplicate.
    if (path == type.scriptPath_) return;
    if (const auto it = byScriptPath_.find(path); it != byScriptPath_.end())
        throw ReflectionError("script path already registered: " + path + " (" + it->second->name() + ")");
    if (!type.scriptPath_.empty()) byScriptPath_.erase(type.scriptPath_);
    type.scriptPath_ = std::move(path);
    if (!type.scriptPath_.empty()) byScriptPath_.emplace(type.scriptPath_, &type);
}

const TypeInfo* Registry::Find(std::type_index type) const {
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::FindByName(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::FindByScriptPath(std::string_view path) const {
    const auto it = byScriptPath_.find(path);
    return it == byScriptPath_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
    std::vector<const TypeInfo*> all;
    all.reserve(types_.size());
    for (const auto& t : types_) all.push_back(t.get());
    return all;
}

const TypeInfo* Registry::NearestType(const Object& object) const {
    const std::type_index dynamic(typeid(object));
    if (const TypeInfo* exact = Find(dynamic)) return exact;
    std::lock_guard lock(nearestMutex_);
    if (const auto it = nearest_.find(dynamic); it != nearest_.end()) return it->second;
    const TypeInfo* best = nullptr;
    int bestDepth = -1;
    for (const auto& t : types_) {
        if (t->kind() != TypeKind::Class || !t->IsInstance(object)) continue;
        // Depth is the number of base() links. If Component has no base it scores 0 and Transform
        // above it scores 1, so an unregistered class derived from Transform resolves to
        // Transform. Equal depths keep the type registered first.
        int depth = 0;
        for (const TypeInfo* b = t->base(); b; b = b->base()) ++depth;
        if (depth > bestDepth) {
            best = t.get();
            bestDepth = depth;
        }
    }
    // A null answer is cached too, which spares classes without a registered ancestor a repeated
    // scan.
    nearest_.emplace(dynamic, best);
    return best;
}

void Registry::ForgetNearestTypes() const {
    std::lock_guard lock(nearestMutex_);
    nearest_.clear();
}

bool Registry::BeginModule(std::string_view module) { return modules_.emplace(module).second; }

const TypeInfo* NearestType(const Object& object) { return Registry::Instance().NearestType(object); }

namespace detail {
const TypeInfo* FindRegisteredType(std::type_index type) noexcept { return Registry::Instance().Find(type); }
}  // namespace detail

// Looks for the exact dynamic class, so an unregistered subclass gives null here even where
// NearestType finds an ancestor.
const TypeInfo* Object::GetTypeInfo() const { return Registry::Instance().Find(std::type_index(typeid(*this))); }

}  // namespace Engine
