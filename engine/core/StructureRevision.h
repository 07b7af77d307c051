#pragma once
// The shape of the current runtime's scene tree as a revision number, so that layers
// above the core (the UI's canvas walk) can keep what they derive from the tree until it
// changes. It moves on whenever an object is created, re-parented, re-ordered among its
// siblings, activated or deactivated, marked for destruction or freed; when a component
// is added, enabled, disabled, marked for destruction or freed; and when a scene is made
// or unloaded. Values of components (colours, texts, positions) do not move it.

namespace Engine {

/// Moves the current runtime's revision on (nothing without a runtime).
void NoteSceneStructureChanged() noexcept;

}  // namespace Engine
