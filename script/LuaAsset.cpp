/*
 * Finds a script by its dotted name and returns its chunk. Require builds candidate file names and
 * asks builtInLoader for each; LoadFromPackage can serve as that loader and marks encoded assets,
 * which GetDecodeBytes decrypts with the decodeKey set at that moment.
 */
#include "script/LuaAsset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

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
        // This edits the caller's string, so "a.b.lua" comes back as "a.b" even when nothing is
        // found.
        if (path.ends_with(".lua")) path.erase(path.rfind(".lua"));
        std::string file = path;
        std::replace(file.begin(), file.end(), '.', '/');
        file += ".lua";
        if (builtInLoader) {
            // An asset that fails to decrypt counts as not found, and the search goes on with the
            // next prefix.
            if (const std::shared_ptr<LuaAsset> asset = builtInLoader(search + file))
                if (auto bytes = asset->GetDecodeBytes()) return bytes;
        }
        if (retry < 0 || retry >= static_cast<int>(LuaSearchingPaths.size())) break;
        search = LuaSearchingPaths[static_cast<std::size_t>(retry)];
        ++retry;
    }
    return std::nullopt;
}

namespace {

bool SafeBuiltInName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Whole path components are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

std::optional<LuaAsset::Bytes> ReadWhole(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload turns a file system error into an empty result instead of an
    // exception.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return LuaAsset::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<LuaAsset> LuaAsset::LoadFromPackage(const std::filesystem::path& packageFolder,
                                                     const std::string& name) {
    if (!SafeBuiltInName(name)) return nullptr;
    const std::filesystem::path root = packageFolder / "Resources";
    // The encoded file wins when both exist. An empty file still counts as found.
    for (const bool encoded : {true, false}) {
        auto bytes = ReadWhole(root / (encoded ? name + ".bytes" : name));
        if (!bytes) continue;
        auto asset = std::make_shared<LuaAsset>();
        asset->encode = encoded;
        asset->data = std::move(*bytes);
        return asset;
    }
    return nullptr;
}
