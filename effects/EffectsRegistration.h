#pragma once
// The effects library's registration steps, one per area, called in order by
// RegisterEffectsTypes (internal to the library).

namespace Engine {
class Registry;
}

namespace Orvane {

/// Fly paths: FlyTool and its curves, bezier helpers, skeletal and layer helpers.
void RegisterFlyTypes(Engine::Registry& r);
/// Visual effects: the ripple, click emitter and blink.
void RegisterVisualEffectTypes(Engine::Registry& r);

}  // namespace Orvane
