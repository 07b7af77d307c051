#pragma once
// Room on the data folder's file system for what a download pass or the first-start copy
// is about to write, checked before the first byte is written: a pass that cannot fit
// fails at once with one clear line instead of filling the disk part-way.
//
// Needed: the bytes to write, plus one file-system block (4 KiB) per file for rounding,
// plus a fixed margin of 256 KiB (the manifest rewrite, preferences, logs). Free: what
// the file system grants an unprivileged writer (statvfs f_bavail).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Orvane::FreeSpace {

inline constexpr std::uint64_t kMarginBytes = 256u << 10;
inline constexpr std::uint64_t kBlockBytes = 4096;

/// What writing `files` files of `bytes` bytes in total needs.
std::uint64_t Needed(std::uint64_t bytes, std::uint64_t files);

/// None when the file system of `folder` (or, while it does not exist, of its nearest
/// existing parent) has room for `files` files of `bytes` bytes, or when its free space
/// cannot be learnt (a warning line then says so). Otherwise the error line, naming
/// `what`: "not enough free space for the update: needs 5368709120 bytes (5.0 GiB),
/// 1048576 bytes (1.0 MiB) free in /data/orvane".
std::optional<std::string> Shortfall(const std::filesystem::path& folder, std::uint64_t bytes, std::uint64_t files,
                                     std::string_view what);

}  // namespace Orvane::FreeSpace
