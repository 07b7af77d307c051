/*
 * Parses a content manifest, compares it with another by path and md5, and turns it back into
 * records. FromCsvText fills infoList only; lookups and comparisons go through infoDict, a hash
 * index that CreateDict builds from that list. Diff, DiffGame and DiffAll differ just in the path
 * filter they hand to Select. List and index share the same entry objects, so an md5 or version
 * set through one shows in the other, but an entry appended to infoList stays unknown to an index
 * already built until CreateDict runs again.
 */
#include "boot/VersionInfo.h"

#include <charconv>
#include <utility>

#include "boot/ContentSignature.h"
#include "boot/ManifestCsv.h"
#include "engine/core/Log.h"

namespace Orvane {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `path`, ASCII lower-cased, begins with `prefix` (taken as it is).
bool LowerStartsWith(std::string_view path, std::string_view prefix) {
    if (path.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(path[i]) != prefix[i]) return false;
    return true;
}

bool IsSubGamePath(std::string_view path) {
    return LowerStartsWith(path, VersionInfo::specialPrefix) || LowerStartsWith(path, VersionInfo::specialPrefixLua);
}

/// A 32-bit unsigned decimal: digits only, no sign or white space.
std::optional<std::uint32_t> ParseSize(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    // from_chars reports overflow as an error: "4294967295" passes, "4294967296" gives none.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- index ----------------------------------------------------------------------------------

void VersionInfo::PathIndex::Clear() {
    buckets.clear();
    entries.clear();
}

// The table doubles from 16 until it has at least two buckets per entry: a count of 100 gives 256.
// It never shrinks here, and growing moves the buckets alone; positions in entries stay as they
// were, and the stored hash saves hashing the paths again.
void VersionInfo::PathIndex::Reserve(std::size_t count) {
    entries.reserve(count);
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    if (size <= buckets.size()) return;
    std::vector<Bucket> old = std::exchange(buckets, std::vector<Bucket>(size));
    for (const Bucket& b : old)
        if (b.position != 0) buckets[Probe(entries[b.position - 1]->path, b.hash)] = b;
}

// Linear probing from hash & mask, which needs a power-of-two size. For an absent path the loop
// ends only because some bucket is empty, and a table of zero buckets must not get here, so Put
// reserves first and Find checks for it. Comparing the hash first avoids needless string compares.
std::size_t VersionInfo::PathIndex::Probe(std::string_view path, std::size_t hash) const {
    const std::size_t mask = buckets.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Bucket& b = buckets[i];
        if (b.position == 0 || (b.hash == hash && entries[b.position - 1]->path == path)) return i;
    }
}

void VersionInfo::PathIndex::Put(const VersionFileInfoPtr& info) {
    // Growth must come before the bucket reference below is taken, since Reserve replaces the
    // table. With 16 buckets, the ninth entry gives 18 > 16, so Reserve(18) makes 64.
    if (2 * (entries.size() + 1) > buckets.size()) Reserve(2 * (entries.size() + 1));
    const std::size_t hash = std::hash<std::string_view>{}(info->path);
    Bucket& b = buckets[Probe(info->path, hash)];
    if (b.position != 0) {
        entries[b.position - 1] = info;  // a later entry for the path replaces it in place
        return;
    }
    entries.push_back(info);
    // push_back has already run, so the new size is the entry's index plus one, which keeps 0 free
    // to mean an empty bucket.
    b = Bucket{hash, static_cast<std::uint32_t>(entries.size())};
}

const VersionFileInfoPtr* VersionInfo::PathIndex::Find(std::string_view path) const {
    if (buckets.empty()) return nullptr;
    const Bucket& b = buckets[Probe(path, std::hash<std::string_view>{}(path))];
    return b.position == 0 ? nullptr : &entries[b.position - 1];
}

// ---- entries --------------------------------------------------------------------------------

void VersionInfo::AddFileInfo(VersionFileInfoPtr info) {
    if (info) infoList.push_back(std::move(info));
}

void VersionInfo::CreateDict() {
    infoDict.Clear();
    infoDict.Reserve(infoList.size());
    for (const auto& info : infoList) infoDict.Put(info);
}

VersionFileInfoPtr VersionInfo::GetVersionFileInfo(const std::string& path) {
    if (infoDict.empty()) CreateDict();
    const VersionFileInfoPtr* found = infoDict.Find(path);
    return found ? *found : nullptr;
}

void VersionInfo::UpdateVersionFileInfo(const VersionFileInfoPtr& info) {
    if (!info) return;
    if (infoDict.empty()) CreateDict();
    if (const VersionFileInfoPtr* existing = infoDict.Find(info->path)) {
        // The indexed object is changed rather than swapped, so infoList and the queues holding it
        // see the new md5 and size. When info is that very object there is nothing to copy.
        if (*existing != info) (*existing)->Reset(info->md5, info->size);
        return;
    }
    infoDict.Put(info);
    infoList.push_back(info);
}

// ---- comparison -----------------------------------------------------------------------------

template <class Filter>
std::optional<VersionFileQueue> VersionInfo::Select(VersionInfo& target, std::uint64_t& total, Filter&& consider) {
    // infoList is public and may have changed since the last build, so both indexes are made anew;
    // a manifest compared with itself needs just one build.
    CreateDict();
    if (&target != this) target.CreateDict();
    VersionFileQueue queue;
    for (const VersionFileInfoPtr& entry : target.infoDict.entries) {
        if (!consider(std::string_view(entry->path))) continue;
        const VersionFileInfoPtr* mine = infoDict.Find(entry->path);
        // Only the md5 text decides; a different size or version alone does not select an entry.
        if (mine && (*mine)->md5 == entry->md5) continue;
        // total is added to, not reset, so a caller can sum several comparisons.
        total += entry->size;
        queue.push_back(entry);
    }
    if (queue.empty()) return std::nullopt;
    return queue;
}

std::optional<VersionFileQueue> VersionInfo::Diff(VersionInfo& target, bool ignorePrefix, std::uint64_t& total) {
    return Select(target, total, [ignorePrefix](std::string_view path) { return ignorePrefix || !IsSubGamePath(path); });
}

std::optional<VersionFileQueue> VersionInfo::DiffGame(VersionInfo& target, const std::string& game,
                                                      std::uint64_t& total) {
    // For "game_a" the filter accepts "game_a/x" and "luabytes/game_a/x".
    const std::string luaPrefix = "luabytes/" + game;
    return Select(target, total, [&](std::string_view path) {
        return LowerStartsWith(path, game) || LowerStartsWith(path, luaPrefix);
    });
}

std::optional<VersionFileQueue> VersionInfo::DiffAll(VersionInfo& target, std::uint64_t& total) {
    return Diff(target, true, total);
}

VersionInfo& VersionInfo::UpdateVersion(VersionInfo& newInfo) {
    CreateDict();
    if (&newInfo != this) newInfo.CreateDict();
    // Walks infoList rather than the index, so that repeated entries for a path get a version too.
    // With newInfo at "1.0.3", a file whose md5 matches this manifest's entry at "1.0.1" gets
    // "1.0.1"; a changed or added one gets "1.0.3".
    for (const VersionFileInfoPtr& entry : newInfo.infoList) {
        const VersionFileInfoPtr* older = infoDict.Find(entry->path);
        entry->version = (older && (*older)->md5 == entry->md5) ? (*older)->version : newInfo.version;
    }
    return newInfo;
}

// ---- file format ----------------------------------------------------------------------------

std::vector<std::vector<std::string>> VersionInfo::CreateCsvFile() const {
    std::vector<std::vector<std::string>> records;
    records.reserve(infoList.size() + 1);
    records.push_back({version});
    for (const auto& info : infoList)
        records.push_back({info->path, info->md5, std::to_string(info->size), info->version});
    return records;
}

std::string VersionInfo::ToCsvText() const { return ManifestCsv::Write(CreateCsvFile()); }

std::shared_ptr<VersionInfo> VersionInfo::FromCsvText(std::string_view text, ManifestSource source) {
    std::string error;
    std::optional<std::vector<ManifestCsv::Record>> records = ManifestCsv::Read(text, static_cast<std::size_t>(-1), &error);
    if (!records) {
        Engine::Log::Error("versions.csv: " + error);
        return nullptr;
    }
    if (records->empty()) {
        Engine::Log::Error("VersionFile - incorrect format. \"" + ManifestCsv::EscapeForLog(text, 64) + "\"");
        return nullptr;
    }

    auto info = std::make_shared<VersionInfo>();
    info->version = records->front().front();
    Engine::Log::Info((source == ManifestSource::DataFolder ? "本地版本" : "remoteVersion = ") +
                      ManifestCsv::EscapeForLog(info->version));

    info->infoList.reserve(records->size() - 1);
    for (std::size_t i = 1; i < records->size(); ++i) {
        ManifestCsv::Record& record = (*records)[i];
        // Records are counted from 1 in the log and the version record is the first, so i = 1 is
        // reported as record 2.
        const std::string where = "versions.csv record " + std::to_string(i + 1);
        if (record.size() < 3) {
            Engine::Log::Error(where + " has fewer than three fields");
            return nullptr;
        }
        const std::optional<std::uint32_t> size = ParseSize(record[2]);
        if (!size) {
            Engine::Log::Error(where + ": size is not a 32-bit unsigned number: " + ManifestCsv::EscapeForLog(record[2]));
            return nullptr;
        }
        std::string entryVersion;
        if (record.size() >= 4) entryVersion = std::move(record[3]);
        else if (source == ManifestSource::DataFolder) entryVersion = info->version;
        auto entry = std::make_shared<VersionFileInfo>(std::move(record[0]), std::move(record[1]), *size,
                                                       std::move(entryVersion));
        // An optional fifth field: the file's SHA-256 (anything else there is ignored).
        if (record.size() >= 5 && ContentSignature::IsSha256Hex(record[4])) entry->sha256 = std::move(record[4]);
        info->AddFileInfo(std::move(entry));
    }
    return info;
}

}  // namespace Orvane
