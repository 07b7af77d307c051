#pragma once
// Checks an object template or a scene before it is packed: valid JSON, every component
// type and field known to the reflection registry, and collects its asset references
// ({"bundle": "...", "asset": "..."}) so that the build can check that they exist and make
// the referenced bundles dependencies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Pack {

struct AssetReference {
    std::string bundle;
    std::string asset;
    std::string file;   ///< source path of the template
    std::size_t line = 0;
    std::string field;  ///< where in the template
};

/// Registers every host type a template may use (idempotent).
void RegisterHostTypes();

/// Checks the template (or, with `scene`, the scene: {"roots": [...]}) text from
/// `sourceFile`; raises PackError naming the file with every problem found. Returns its
/// asset references in document order.
std::vector<AssetReference> CheckTemplate(const std::vector<std::uint8_t>& bytes, const std::string& sourceFile,
                                          bool scene);

}  // namespace Orvane::Pack
