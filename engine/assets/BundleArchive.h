#pragma once
// Read access to the zip archive of an asset bundle (libzip behind this interface).
// One archive is used by one thread at a time; it may move between threads (the
// asynchronous loader opens it on its worker, the main thread reads assets from it).
// Engine internal.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class BundleArchive {
public:
    /// Opens a zip file; null with `error` set ("not a zip archive", "file not found", ...).
    static std::unique_ptr<BundleArchive> OpenFile(const std::string& path, std::string& error);
    /// Opens a zip archive held in memory (the archive keeps the bytes).
    static std::unique_ptr<BundleArchive> OpenMemory(std::vector<std::uint8_t> bytes, std::string& error);

    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    std::uint64_t entryCount() const noexcept;
    /// The index of the entry named exactly `name`, if any.
    std::optional<std::uint64_t> Find(const std::string& name) const;

    /// Reads the whole entry into `out` (replacing it). Stored and deflated entries only;
    /// the stated size is checked against `maxBytes` and against what the compressed
    /// data can hold before anything is allocated, and the CRC is verified. False with
    /// `error` set ("entry 'x' is damaged (CRC error)", ...).
    bool Read(std::uint64_t index, std::string& out, std::uint64_t maxBytes, std::string& error) const;

    struct Impl;  // defined in the .cpp only, so only the factories above can make one
    explicit BundleArchive(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
