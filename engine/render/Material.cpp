/*
 * Reads parameters from one map per kind through a shared lookup. The kinds are independent, so
 * one name can hold a float and a colour at once.
 */
#include "engine/render/Material.h"

namespace Engine {

namespace {
template <class Map, class T>
T Lookup(const Map& map, const std::string& name, T fallback) {
    // Uses find because operator[] would insert the missing name, and a const map does not offer
    // it.
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

float Material::GetFloat(const std::string& name) const { return Lookup(floats_, name, 0.0f); }
Vector4 Material::GetVector(const std::string& name) const { return Lookup(vectors_, name, Vector4{}); }
Color Material::GetColor(const std::string& name) const { return Lookup(colors_, name, Color::clear); }
Ref<Texture2D> Material::GetTexture(const std::string& name) const {
    return Lookup(textures_, name, Ref<Texture2D>{});
}

bool Material::HasProperty(const std::string& name) const {
    return floats_.contains(name) || vectors_.contains(name) || colors_.contains(name) || textures_.contains(name);
}

}  // namespace Engine
