#pragma once
// A content manifest: the content version plus one entry per file, and the comparison
// that turns two manifests into a download queue.
//
// infoList is the primary store, in file order. The index over it (by path) is rebuilt by
// CreateDict; AddFileInfo does not touch it. In the index a later entry with the same path
// replaces an earlier one in place, so walking the index visits each path once, in the
// order of its first appearance, with the last entry for it.
//
// Paths that begin (compared in lower case) with specialPrefix or specialPrefixLua are
// sub-game content, downloaded on demand rather than with the main update.
//
// Manifest file format: see ManifestCsv.h for the record syntax. Record 1 holds the
// version in its first field (further fields ignored); each further record is path, md5,
// size, version. size is a decimal number of 1 to 10 digits that fits 32 bits. A record
// of three fields takes the manifest's version when read from the data folder and an
// empty version otherwise; a record of fewer than three fields, or a bad size, fails the
// whole read. A fifth field holding 64 lower-case hex digits is the file's SHA-256
// (VersionFileInfo::sha256); fields after the fourth are otherwise ignored. Written
// manifests always carry four fields per entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "boot/VersionFileInfo.h"

namespace Orvane {

/// Where a manifest text comes from; decides the version of three-field entries and the
/// log line of a read.
enum class ManifestSource {
    DataFolder,  ///< the data folder's "versions.csv"
    Text,        ///< a server or package manifest
};

class VersionInfo {
public:
    /// Content version of the manifest, e.g. "1.0.3".
    std::string version;
    /// The entries in file order.
    std::vector<VersionFileInfoPtr> infoList;
    /// The data folder's manifest only: paths whose files a download pass is replacing. The
    /// manifest file leaves them out until that pass has flushed what it stored (a path
    /// may be held by more than one pass). See DownloadContext::BeginReplacing.
    std::multiset<std::string> replacing;

    static constexpr std::string_view specialPrefix = "game_";
    static constexpr std::string_view specialPrefixLua = "luabytes/game_";

    /// Appends to infoList only (a null entry is ignored).
    void AddFileInfo(VersionFileInfoPtr info);
    /// Rebuilds the index from infoList.
    void CreateDict();
    /// The indexed entry for the exact (case-sensitive) path, or null; builds the index
    /// first when it is empty.
    VersionFileInfoPtr GetVersionFileInfo(const std::string& path);

    /// The target's entries that this manifest lacks or holds with another md5, in the
    /// target's order, sub-game content skipped unless `ignorePrefix`; each selected size
    /// is added to `total`. None when nothing is selected. Rebuilds both indexes. Entries
    /// only this manifest has are ignored: nothing is ever deleted.
    std::optional<VersionFileQueue> Diff(VersionInfo& target, bool ignorePrefix, std::uint64_t& total);
    /// As Diff, but only entries whose lower-cased path begins with `game` or with
    /// "luabytes/" + `game` (the name is not lower-cased: pass it in lower case), with no
    /// sub-game skipping.
    std::optional<VersionFileQueue> DiffGame(VersionInfo& target, const std::string& game, std::uint64_t& total);
    /// Diff without any prefix filter.
    std::optional<VersionFileQueue> DiffAll(VersionInfo& target, std::uint64_t& total);

    /// Records a downloaded file: an indexed entry with the same path takes the md5 and
    /// size (keeping its version and its place); otherwise the entry is indexed and
    /// appended. The index is built first when it is empty.
    void UpdateVersionFileInfo(const VersionFileInfoPtr& info);

    /// Record 1: version; then path, md5, size in decimal, version per infoList entry.
    std::vector<std::vector<std::string>> CreateCsvFile() const;

    /// Gives every entry of the newer manifest its per-entry version: the older (this)
    /// manifest's version of the same path when the md5 is unchanged, the new manifest's
    /// version otherwise. Returns `newInfo`.
    VersionInfo& UpdateVersion(VersionInfo& newInfo);

    /// Parses a manifest text (see the format above), logging its version. Null, with an
    /// error line, when the text is not a manifest.
    static std::shared_ptr<VersionInfo> FromCsvText(std::string_view text, ManifestSource source);
    /// The manifest as file text (with byte-order mark).
    std::string ToCsvText() const;

private:
    // Index over infoList: each path once, in the order of its first appearance. The
    // paths are not copied: an open-addressing table holds positions in `entries` (whose
    // entries own the path strings) with the path's hash, so building the index costs no
    // allocation per entry.
    struct PathIndex {
        struct Bucket {
            std::size_t hash = 0;
            std::uint32_t position = 0;  // in entries, plus one; 0: empty bucket
        };
        std::vector<Bucket> buckets;  // a power of two in size, at most half full
        std::vector<VersionFileInfoPtr> entries;

        void Clear();
        void Reserve(std::size_t count);
        void Put(const VersionFileInfoPtr& info);
        /// The indexed entry for `path`, or null (valid until the index changes).
        const VersionFileInfoPtr* Find(std::string_view path) const;
        bool empty() const noexcept { return entries.empty(); }

    private:
        /// The bucket holding `path`, or the empty bucket where it would go.
        std::size_t Probe(std::string_view path, std::size_t hash) const;
    };

    template <class Filter>
    std::optional<VersionFileQueue> Select(VersionInfo& target, std::uint64_t& total, Filter&& consider);

    PathIndex infoDict;
};

}  // namespace Orvane
