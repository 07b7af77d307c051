/*
 * Opens a bundle archive from a file or from memory, then hands it to ReadIndex, which both routes
 * share. ReadIndex finds the index entry, reads it under a size limit, parses it and resolves its
 * entries against the archive. A failure at any step returns null and drops what was opened so
 * far.
 */
#include "engine/assets/BundleReader.h"

#include "engine/assets/BundleLimits.h"

namespace Engine {
namespace {

void Report(std::atomic<float>* progress, float value) {
    if (progress != nullptr) progress->store(value, std::memory_order_relaxed);
}

std::unique_ptr<BundleContents> ReadIndex(std::unique_ptr<BundleArchive> archive, std::string& error,
                                          std::atomic<float>* progress) {
    // The archive is already open here, which accounts for the first 0.3.
    Report(progress, 0.3f);
    const auto entry = archive->Find(BundleIndex::kEntryName);
    if (!entry) {
        error = "missing bundle.json";
        return nullptr;
    }
    std::string text;
    if (!archive->Read(*entry, text, BundleLimits::kMaxIndexBytes, error)) {
        error = "bundle.json: " + error;
        return nullptr;
    }
    auto contents = std::make_unique<BundleContents>();
    if (!ParseBundleIndex(text, contents->index, error)) return nullptr;
    Report(progress, 0.6f);
    if (!ResolveBundleEntries(contents->index, *archive, error)) return nullptr;
    Report(progress, 0.9f);
    // Ownership moves last, since resolving the entries still uses the archive. The final step to
    // 1.0 is left to BundleLoadWorker::Complete.
    contents->archive = std::move(archive);
    return contents;
}

}  // namespace

std::string BundleOpenErrorLine(const std::string& path, const std::string& problem) {
    return "Cannot load AssetBundle '" + path + "': " + problem;
}

std::unique_ptr<BundleContents> ReadBundleFile(const std::string& path, std::string& error,
                                               std::atomic<float>* progress) {
    auto archive = BundleArchive::OpenFile(path, error);
    if (!archive) return nullptr;
    return ReadIndex(std::move(archive), error, progress);
}

std::unique_ptr<BundleContents> ReadBundleMemory(std::vector<std::uint8_t> bytes, std::string& error) {
    auto archive = BundleArchive::OpenMemory(std::move(bytes), error);
    if (!archive) return nullptr;
    return ReadIndex(std::move(archive), error, nullptr);
}

}  // namespace Engine
