#pragma once
// A script kept among the app's built-in resources: `data` holds the chunk, XXTEA-encrypted
// with decodeKey when `encode` is set.
//
//   std::string path = "a.b.lua";
//   auto chunk = LuaAsset::Require(path);   // a/b.lua, then lua/a/b.lua, then lua/utility/a/b.lua
//
// Lookups go through builtInLoader, the host's source of built-in resources by name ("a/b.lua");
// until one is installed nothing is found. The script host installs a loader of LoadFromPackage
// (the running app's package folder) when it creates its environment: the app package's built-in scripts are files under its folder
// "Resources/": "<name>.bytes" holds an encoded asset, "<name>" a plain one. decodeKey is a
// setting that must match the package (empty until configured). The script host's module
// search does not use this type.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LuaAsset {
public:
    using Bytes = std::vector<std::uint8_t>;

    bool encode = true;
    Bytes data;

    /// XXTEA key of encoded assets; configuration, not code.
    static std::string decodeKey;
    /// Search prefixes after the plain name, in order.
    static const std::vector<std::string> LuaSearchingPaths;
    /// The built-in resources: the asset of that name, or null.
    static std::function<std::shared_ptr<LuaAsset>(const std::string& name)> builtInLoader;

    /// The built-in asset `name` of the package at `packageFolder` (see above), or null;
    /// names that are absolute or hold "..", "\\" or NUL find nothing.
    static std::shared_ptr<LuaAsset> LoadFromPackage(const std::filesystem::path& packageFolder,
                                                     const std::string& name);

    /// `data` decrypted with decodeKey when `encode` is set (none when that fails), else `data`.
    std::optional<Bytes> GetDecodeBytes() const;

    /// Require(path, "", 0).
    static std::optional<Bytes> Require(std::string& path);
    /// Tries search + path (dots as "/") + ".lua", then each remaining LuaSearchingPaths
    /// prefix from index `retry`; a trailing ".lua" of `path` is cut first.
    static std::optional<Bytes> Require(std::string& path, std::string search, int retry);
};
