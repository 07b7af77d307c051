/*
 * Estimates the room a batch of writes needs and compares it with the free space of the target's
 * file system, returning an error text only when the batch is known not to fit. Sums stop at the
 * 64-bit maximum instead of wrapping, so a huge size cannot pass as a small one.
 */
#include "boot/FreeSpace.h"

#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace Orvane::FreeSpace {
namespace {

namespace fs = std::filesystem;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    // Compares with max - b, because a + b itself could wrap before the test.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

/// "1073741824 bytes (1.0 GiB)".
std::string Amount(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit; 1536 bytes takes one step and reads "1.5 KiB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char scaled[32];
    std::snprintf(scaled, sizeof scaled, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return std::to_string(bytes) + " bytes (" + scaled + ")";
}

}  // namespace

// 10000 bytes in 3 files need 10000 + 12288 + 262144 = 284432 bytes.
std::uint64_t Needed(std::uint64_t bytes, std::uint64_t files) {
    const std::uint64_t rounding =
        files > std::numeric_limits<std::uint64_t>::max() / kBlockBytes ? std::numeric_limits<std::uint64_t>::max()
                                                                         : files * kBlockBytes;
    return SaturatingAdd(SaturatingAdd(bytes, rounding), kMarginBytes);
}

std::optional<std::string> Shortfall(const fs::path& folder, std::uint64_t bytes, std::uint64_t files,
                                     std::string_view what) {
    fs::path probe = folder;
    std::error_code ec;
    // Climbs to an existing parent, since space() fails on a missing path; the root is its own
    // parent, which ends the loop.
    while (!probe.empty() && !fs::exists(probe, ec) && probe.has_parent_path() && probe.parent_path() != probe)
        probe = probe.parent_path();
    const fs::space_info space = fs::space(probe, ec);
    // space() reports -1 for a value it could not determine; taken as a number it would look like
    // endless room.
    if (ec || space.available == static_cast<std::uintmax_t>(-1)) {
        Engine::Log::Warning("free space of " + folder.string() + " unknown (" + ec.message() + "); writing anyway");
        return std::nullopt;
    }
    const std::uint64_t needed = Needed(bytes, files);
    if (space.available >= needed) return std::nullopt;
    return "not enough free space for " + std::string(what) + ": needs " + Amount(needed) + ", " +
           Amount(space.available) + " free in " + folder.string();
}

}  // namespace Orvane::FreeSpace
