#pragma once
// The build: every bundle of a description, the build manifest bundle "manifest" and the
// version manifest "versions.csv", written into a content folder whose layout is the
// content root (a bundle "ui/lobby" is the file "ui/lobby").
//
// Bundles are built in name order and everything inside them is sorted, so the same
// sources always give byte-identical files and an MD5 changes only with the content.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boot/VersionInfo.h"
#include "tools/pack/Bundle.h"
#include "tools/pack/Description.h"

namespace Orvane::Pack {

struct BuildOptions {
    std::optional<std::string> version;     ///< replaces the description's version
    std::optional<bool> luac;               ///< replaces the description's "luac"
    std::string luacProgram = "luac5.4";
    /// The previous version's manifest: unchanged files keep its per-file version.
    std::shared_ptr<VersionInfo> previous;
};

/// What a build made, for the commands that go on from it.
struct BuiltBundle {
    std::string name;
    std::vector<std::pair<std::string, AssetKind>> assets;  ///< asset path and kind, sorted
    std::set<std::string> depends;
};

struct BuildResult {
    std::shared_ptr<VersionInfo> manifest;  ///< the versions.csv written
    std::vector<BuiltBundle> bundles;       ///< sorted by name, "manifest" included
    const BuiltBundle* Find(const std::string& name) const;
};

/// Builds into `out`, an existing empty folder. Raises PackError naming the file, line and
/// field of the first problem.
BuildResult BuildContent(const Description& description, const BuildOptions& options, const std::filesystem::path& out);

/// The `build` command: builds into a staged folder beside `outDir` and puts it in place
/// only when everything succeeded. Refuses an output folder that is or holds the source.
BuildResult RunBuild(const Description& description, const BuildOptions& options, const std::filesystem::path& outDir);

/// Reads a version manifest from a "versions.csv" file or a folder holding one; raises
/// PackError naming it when it is missing or malformed.
std::shared_ptr<VersionInfo> ReadManifestFile(const std::filesystem::path& fileOrFolder);

/// Raises PackError when `out` is the source folder or a folder that holds it.
void CheckOutputFolder(const std::filesystem::path& source, const std::filesystem::path& out);

/// The asset path and kind of a source file packed on its own (not in an atlas).
std::pair<std::string, AssetKind> AssetForSource(const std::string& sourcePath);

}  // namespace Orvane::Pack
