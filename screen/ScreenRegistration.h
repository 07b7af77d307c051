#pragma once
// The screen library's registration steps, one per area (internal to the library).

namespace Engine {
class Registry;
}

namespace Orvane {

/// The screen adapter, safe areas, masks and full-screen helpers.
void RegisterScreenAdapterTypes(Engine::Registry& r);
/// The UI helpers: drag, long press, lists, language texts, paced reveal, FPS.
void RegisterUiHelperTypes(Engine::Registry& r);

}  // namespace Orvane
