#pragma once
// Opens a bundle's archive and reads and checks its index: the part of opening a bundle
// that may run on the asynchronous loader's worker thread. Engine internal.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleIndex.h"

namespace Engine {

/// An opened, checked bundle, ready to become an AssetBundle on the main thread.
struct BundleContents {
    std::unique_ptr<BundleArchive> archive;
    BundleIndex index;
};

/// Opens the file at `path`; null with `error` set to the problem. `progress` (optional)
/// moves from 0 towards 0.9 as the steps complete.
std::unique_ptr<BundleContents> ReadBundleFile(const std::string& path, std::string& error,
                                               std::atomic<float>* progress = nullptr);
/// The one error line for a bundle that cannot be opened: "Cannot load AssetBundle '<path>': <problem>".
std::string BundleOpenErrorLine(const std::string& path, const std::string& problem);

/// The same for an archive in memory.
std::unique_ptr<BundleContents> ReadBundleMemory(std::vector<std::uint8_t> bytes, std::string& error);

}  // namespace Engine
