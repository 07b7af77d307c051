#pragma once
// The `package` command: a package folder, which is what an app ships and boots from. It
// holds the built content at its content-root paths, "versions.csv", the start-up
// configuration "config.txt" and the first-start copy list "FileInfos.txt".
//
// config.txt is the description's "config" object with "version" set to the content
// version. FileInfos.txt lists every content file in versions.csv order and then
// "versions.csv" itself, last: the first start copies in list order, so a copy that
// stops part-way leaves the data folder without the new manifest and the next start
// copies again.
#include <filesystem>
#include <string>

#include "boot/VersionInfo.h"
#include "tools/pack/ContentBuilder.h"
#include "tools/pack/Description.h"

namespace Orvane::Pack {

/// config.txt text for the description at `version`; raises PackError when "config"
/// gives a different "version".
std::string ConfigText(const Description& description, const std::string& version);
/// FileInfos.txt text for the manifest.
std::string FileInfosText(const VersionInfo& manifest);
/// Raises PackError unless the build holds the loading-screen bundle with its template.
void CheckLoadingBundle(const Description& description, const BuildResult& build);

/// Builds and lays out the package folder `outDir` (staged, put in place at the end).
BuildResult RunPackage(const Description& description, const BuildOptions& options, const std::filesystem::path& outDir);

}  // namespace Orvane::Pack
