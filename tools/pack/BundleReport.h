#pragma once
// The `inspect` command: what a bundle holds (its assets with kinds and sizes, a sprite's
// rectangle and texture) and, for the manifest bundle, every bundle's dependencies; a
// "versions.csv" is listed entry by entry.
#include <filesystem>
#include <ostream>

namespace Orvane::Pack {

/// Writes the description of `file` to `out`; raises PackError when it is neither a
/// bundle nor a version manifest.
void Inspect(const std::filesystem::path& file, std::ostream& out);

}  // namespace Orvane::Pack
