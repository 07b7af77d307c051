#pragma once
// A material: the name of a shader plus its named parameters (floats, vectors, colours,
// textures). Graphics hold one as std::shared_ptr<Material> (null = the default material);
// the post-process path runs its shader through Graphics::Blit. Shaders are CPU functions
// registered by name in the ShaderLibrary (engine/render/Graphics.h).
#include <map>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace Engine {

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader_(std::move(shaderName)) {}

    const std::string& shaderName() const noexcept { return shader_; }
    void SetShaderName(std::string name) { shader_ = std::move(name); }

    /// Setters create the parameter; getters of a missing parameter return the zero value
    /// (0, (0,0,0,0), clear, null) as an unset shader uniform would read.
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& value) { vectors_[name] = value; }
    Vector4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, const Color& value) { colors_[name] = value; }
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, Ref<Texture2D> texture) { textures_[name] = std::move(texture); }
    Ref<Texture2D> GetTexture(const std::string& name) const;
    /// Whether any parameter of that name (of any kind) was set.
    bool HasProperty(const std::string& name) const;

private:
    std::string shader_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Ref<Texture2D>, std::less<>> textures_;
};

}  // namespace Engine
