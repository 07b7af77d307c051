#pragma once
// Glue between the open asset bundles and templates/scenes: asset references in templates
// resolve against the bundles that are open, and scenes load from scene assets in them.
#include <string>

#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"

namespace Engine {

class ObjectTemplate;
class SceneManager;

/// Resolves {"bundle": B, "asset": A} to asset A of the open bundle named B, of the kind the
/// field expects (any kind when the field type says nothing); null when either is missing.
AssetResolver OpenBundlesResolver();

/// Instantiates an object template asset with OpenBundlesResolver.
SceneObject* Instantiate(const ObjectTemplate& asset, Transform* parent = nullptr, bool worldPositionStays = false);

/// Lets SceneManager::LoadScene find scenes by name among the scene assets of open bundles.
void AddBundleSceneSource(SceneManager& scenes);

}  // namespace Engine
