#pragma once
// Renderers of the non-UI stand-ins: the sorting order (higher draws later, on top) and
// sorting layer that scripts and effect components set, and an enabled flag. Nothing is
// drawn by them; they keep the drawing-order state that their users arrange.
//   MeshRenderer            on a world skeletal animation (SkeletonAnimation)
//   ParticleSystemRenderer  on a particle system (ParticleSystem::renderer())
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class Renderer : public Component {
public:
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

    bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value) noexcept { enabled_ = value; }

protected:
    Renderer() = default;

private:
    bool enabled_ = true;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;
};

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer() = default;
};

}  // namespace Engine
