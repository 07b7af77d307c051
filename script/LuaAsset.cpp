/*
 * Finds a built-in script by its dotted name and hands back its chunk, decrypted if needed.
 * Require turns the name into a file name, asks builtInLoader for it under one prefix after
 * another, and returns the first asset whose GetDecodeBytes succeeds.
 */
#include "script/LuaAsset.h"

#include <algorithm>

#include "script/XXTEA.h"

std::string LuaAsset::decodeKey;
const std::vector<std::string> LuaAsset::LuaSearchingPaths = {"lua/", "lua/utility/"};
std::function<std::shared_ptr<LuaAsset>(const std::string& name)> LuaAsset::builtInLoader;

std::optional<LuaAsset::Bytes> LuaAsset::GetDecodeBytes() const {
    if (!encode) return data;
    return Security::XXTEA::Decrypt(data, decodeKey);
}

std::optional<LuaAsset::Bytes> LuaAsset::Require(std::string& path) { return Require(path, "", 0); }

std::optional<LuaAsset::Bytes> LuaAsset::Require(std::string& path, std::string search, int retry) {
    while (!path.empty()) {
        // Cut in the caller's own string, so "a.b.lua" is left as "a.b" after the call.
        if (path.ends_with(".lua")) path.erase(path.rfind(".lua"));
        std::string file = path;
        std::replace(file.begin(), file.end(), '.', '/');
        file += ".lua";
        if (builtInLoader) {
            if (const std::shared_ptr<LuaAsset> asset = builtInLoader(search + file))
                if (auto bytes = asset->GetDecodeBytes()) return bytes;
        }
        // A negative `retry` limits the search to the one lookup above.
        if (retry < 0 || retry >= static_cast<int>(LuaSearchingPaths.size())) break;
        search = LuaSearchingPaths[static_cast<std::size_t>(retry)];
        ++retry;
    }
    return std::nullopt;
}
