#pragma once
// The description file of a content source folder ("pack.json" by default): which bundles
// to build from which files, the script modules, atlases, and the package configuration.
// docs/content-format.md is the content makers' reference for it; Load checks everything
// that can be checked without reading the content and names the field of any problem.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/JsonFile.h"

namespace Orvane::Pack {

/// Images packed into one texture, each becoming a sprite.
struct AtlasDesc {
    std::string name;                     ///< texture asset "assets/atlases/<name>.png"
    std::vector<std::string> files;       ///< glob patterns; every one must match
    std::array<double, 2> pivot{0.5, 0.5};
    std::vector<std::pair<std::string, std::array<double, 2>>> pivots;  ///< source path -> pivot
    int padding = 2;                      ///< transparent pixels between sprites
    int maxSize = 2048;                   ///< largest texture side, a power of two
    std::string field;                    ///< where it is described, for messages
};

struct BundleDesc {
    std::string name;                     ///< bundle file path relative to the content root
    std::vector<std::string> files;       ///< glob patterns; every one must match a file
    std::vector<std::string> optional;    ///< glob patterns that may match nothing
    std::vector<AtlasDesc> atlases;
    std::vector<std::string> depends;     ///< explicit dependencies (bundle names)
    std::string field;
};

/// A script module: the .lua files below `folder` become bundle "luabytes/<module lower>".
struct ScriptDesc {
    std::string module;                   ///< as written, e.g. "Start"; first part of each script path
    std::string folder;                   ///< relative to the source folder
    std::string field;

    std::string BundleName() const;
};

class Description {
public:
    /// Reads and checks the description file; `sourceRoot` is the folder its patterns and
    /// folders are relative to. Raises PackError naming the file, line and field.
    static Description Load(const std::filesystem::path& sourceRoot, const std::filesystem::path& file);

    const JsonFile& Json() const { return json_; }
    const std::filesystem::path& SourceRoot() const { return sourceRoot_; }
    const std::filesystem::path& File() const { return file_; }

    std::string version;                  ///< content version, dotted number
    std::string platform;                 ///< content-server platform folder; may be empty
    std::vector<BundleDesc> bundles;      ///< sorted by name
    std::vector<ScriptDesc> scripts;      ///< sorted by bundle name
    bool luac = false;                    ///< precompile scripts with luac
    /// Glob patterns of source files a package folder holds as they are (read in place by
    /// the host, never copied to the data folder: e.g. the attribution event files under
    /// adjust/); each must match a file. Package only.
    std::vector<std::string> packageFiles;
    std::string loadingBundle = "uiinitloading";
    bool loadingBundleGiven = false;      ///< named in the file (not the default)

    /// The "config" object (null when absent); config.txt is made from it.
    const rapidjson::Value* Config() const;

    /// Raises PackError for `field` of the description.
    [[noreturn]] void Fail(std::string_view field, std::string_view message) const { json_.Fail(field, message); }

private:
    explicit Description(JsonFile json) : json_(std::move(json)) {}

    JsonFile json_;
    std::filesystem::path sourceRoot_;
    std::filesystem::path file_;
};

/// Why `name` cannot name a bundle ("" when it can): bundle names are content-root paths of
/// lower-case letters, digits and "_-." separated by '/', and may not be a file the package
/// folder holds itself.
std::string BundleNameProblem(std::string_view name);
/// Why `folder` cannot be a relative source folder ("" when it can).
std::string RelativePathProblem(std::string_view folder);

}  // namespace Orvane::Pack
