/*
 * Opens bundles from files, memory buffers or finished background reads and keeps them in open_,
 * in opening order, until they are unloaded. File-based opens compare FileKey values before a
 * bundle is added, which keeps one file from being open twice. An asynchronous open is compared
 * when it is requested and again in Register, because open_ can change in between. Assets without
 * a bundle live in loose_, keyed by their address. Code that frees something first takes it out of
 * its container, so calls made back into the registry during the release find consistent
 * containers.
 */
#include "engine/assets/AssetBundleRegistry.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleLoadWorker.h"
#include "engine/assets/BundleReader.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

/// What makes two paths "the same files": their canonical form (symbolic links and
/// "." / ".." resolved), or the normalised absolute path when that cannot be had.
std::string FileKey(const std::string& path) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts don't exist, so a missing file still
    // gets a key and the failure is reported by the read. With an ordinary directory "data",
    // "data/../ui.bundle" and "ui.bundle" give the same key.
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) canonical = std::filesystem::absolute(path, ec).lexically_normal();
    return canonical.string();
}

}  // namespace

// Requests watch only the lifetime of this shared_ptr; the int it holds is not used.
AssetBundleRegistry::AssetBundleRegistry() : alive_(std::make_shared<int>(0)) {}

AssetBundleRegistry::~AssetBundleRegistry() {
    // The token expires first, so a request that looks at it from here on can tell that the
    // registry is going away.
    alive_.reset();
    worker_.reset();  // joins the worker; queued requests read as failed
    UnloadAll(true);
    loose_.clear();
}

bool AssetBundleRegistry::RefuseIfOpen(const std::string& path, const std::string& key) const {
    const bool open = std::any_of(open_.begin(), open_.end(), [&](const OpenBundle& b) { return b.key == key; });
    if (open)
        Log::Error("The AssetBundle '" + path +
                   "' can't be loaded because another AssetBundle with the same files is already loaded.");
    return open;
}

AssetBundle* AssetBundleRegistry::OpenFile(const std::string& path) {
    const std::string key = FileKey(path);
    if (RefuseIfOpen(path, key)) return nullptr;
    std::string error;
    auto contents = ReadBundleFile(path, error);
    if (!contents) {
        Log::Error(BundleOpenErrorLine(path, error));
        return nullptr;
    }
    auto bundle = std::make_unique<AssetBundle>(*this, std::move(contents), path);
    // The raw pointer is taken before the unique_ptr moves into open_. It stays valid when the
    // vector grows, because only the owning pointers are relocated.
    AssetBundle* raw = bundle.get();
    open_.push_back({key, std::move(bundle)});
    return raw;
}

AssetBundle* AssetBundleRegistry::OpenMemory(std::vector<std::uint8_t> bytes, const std::string& label) {
    std::string error;
    auto contents = ReadBundleMemory(std::move(bytes), error);
    if (!contents) {
        Log::Error(BundleOpenErrorLine(label, error));
        return nullptr;
    }
    auto bundle = std::make_unique<AssetBundle>(*this, std::move(contents), std::string());
    AssetBundle* raw = bundle.get();
    // The empty key marks a bundle without a file, which FindOpen skips.
    open_.push_back({std::string(), std::move(bundle)});
    return raw;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleRegistry::OpenFileAsync(const std::string& path) {
    auto state = std::make_shared<AssetBundleCreateRequest::State>();
    state->path = path;
    // The request has to be built before state is moved into Post below, because it shares the
    // same state.
    auto request = std::make_shared<AssetBundleCreateRequest>(state, *this, std::weak_ptr<void>(alive_));
    if (RefuseIfOpen(path, FileKey(path))) {
        // A refused request is completed on the spot without contents, and no worker is started
        // for it.
        BundleLoadWorker::Complete(*state, nullptr);
        return request;
    }
    if (!worker_) worker_ = std::make_unique<BundleLoadWorker>();
    worker_->Post(std::move(state));
    return request;
}

AssetBundle* AssetBundleRegistry::Register(std::unique_ptr<BundleContents> contents, const std::string& path) {
    const std::string key = FileKey(path);
    // Two asynchronous requests for one file can both pass the first comparison, since neither is
    // in open_ yet. The first to arrive here wins; the second gets null and its contents are freed
    // with the unique_ptr.
    if (RefuseIfOpen(path, key)) return nullptr;
    auto bundle = std::make_unique<AssetBundle>(*this, std::move(contents), path);
    AssetBundle* raw = bundle.get();
    open_.push_back({key, std::move(bundle)});
    return raw;
}

void AssetBundleRegistry::Unload(AssetBundle& bundle, bool unloadAllObjects) {
    const auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenBundle& b) { return b.bundle.get() == &bundle; });
    // A bundle that this registry doesn't hold is ignored.
    if (it == open_.end()) return;
    // The entry leaves open_ before ReleaseAssets runs, so the bundle can't be found or unloaded a
    // second time while it is being released.
    std::unique_ptr<AssetBundle> owned = std::move(it->bundle);
    open_.erase(it);
    owned->ReleaseAssets(unloadAllObjects);
    owned.reset();
}

void AssetBundleRegistry::UnloadAll(bool unloadAllObjects) {
    std::vector<OpenBundle> all = std::move(open_);
    // A moved-from vector has an unspecified state, so it is emptied explicitly.
    open_.clear();
    // The assets of all the bundles are released before the first bundle is destroyed.
    for (auto& b : all) b.bundle->ReleaseAssets(unloadAllObjects);
    all.clear();
}

// The result is a snapshot: the caller may unload bundles while walking it, but a pointer to an
// unloaded bundle dangles.
std::vector<AssetBundle*> AssetBundleRegistry::bundles() const {
    std::vector<AssetBundle*> out;
    out.reserve(open_.size());
    for (const auto& b : open_) out.push_back(b.bundle.get());
    return out;
}

AssetBundle* AssetBundleRegistry::FindOpen(const std::string& path) const {
    const std::string key = FileKey(path);
    for (const auto& b : open_)
        if (!b.key.empty() && b.key == key) return b.bundle.get();
    return nullptr;
}

void AssetBundleRegistry::AddLoose(std::unique_ptr<Asset> asset) {
    if (!asset) return;
    // A null bundle_ together with a set registry_ records that the asset belongs to the registry
    // and not to a bundle.
    asset->bundle_ = nullptr;
    asset->registry_ = this;
    const Asset* key = asset.get();
    loose_.emplace(key, std::move(asset));
}

void AssetBundleRegistry::FreeLooseAsset(Asset& asset) {
    const auto it = loose_.find(&asset);
    if (it == loose_.end()) return;
    std::unique_ptr<Asset> owned = std::move(it->second);
    loose_.erase(it);
    owned.reset();
}

void AssetBundleRegistry::DestroyLooseAssets() {
    auto all = std::move(loose_);
    loose_.clear();
    all.clear();
}

}  // namespace Engine
