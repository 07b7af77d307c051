#pragma once
// One file entry of a version manifest.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace Orvane {

class VersionFileInfo {
public:
    /// Path relative to the content root with '/' separators (e.g. "luabytes/main.bytes");
    /// the key of the entry.
    std::string path;
    /// MD5 of the file as 32 lower-case hexadecimal digits; compared as exact text.
    std::string md5;
    /// Byte size of the file.
    std::uint64_t size = 0;
    /// Content version whose server folder holds the file (the version in which it last
    /// changed); may be empty.
    std::string version;
    /// SHA-256 of the file as 64 lower-case hexadecimal digits, from a manifest's optional
    /// fifth field (signed manifests carry it); "" when the manifest gives none. Checked
    /// with the MD5 when set; never written into the data folder's manifest.
    std::string sha256;

    VersionFileInfo() = default;
    VersionFileInfo(std::string path, std::string md5, std::uint64_t size, std::string version);

    /// Replaces the digest and the size; path and version stay.
    void Reset(std::string newMd5, std::uint64_t newSize);

    friend bool operator==(const VersionFileInfo&, const VersionFileInfo&) = default;
};

/// Entries are shared objects: a manifest, its index and every download queue computed
/// from it hold the same entry, so an update through one is seen through all.
using VersionFileInfoPtr = std::shared_ptr<VersionFileInfo>;

/// A download queue: entries of the target manifest in its file order.
using VersionFileQueue = std::deque<VersionFileInfoPtr>;

}  // namespace Orvane
