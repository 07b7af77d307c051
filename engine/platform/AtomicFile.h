#pragma once
// Crash-safe file replacement for data that must survive a crash or power loss.
//
// The bytes go to `<file>.tmp` in the same folder, are flushed to the disk, and the
// temporary is then renamed over `<file>`: a reader sees either the old content or the
// new one, never a mix. A crash part-way leaves at most a stale `.tmp`, which the old
// file outlives and the next write replaces.
//
// Deferred skips the flushes: the replacement is atomic for readers and survives a crash
// of the process, but not a power loss until SyncFileSystem has run. Writers of many files
// use it and flush once, before they record what they wrote.
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

/// `<file>.tmp`, the temporary that WriteFileAtomically uses for `file`.
std::filesystem::path AtomicTempPath(const std::filesystem::path& file);

/// Replaces `file` with `bytes`, creating its folder when missing. On failure the old
/// file is untouched, the temporary is removed, `error` (when given) says what failed,
/// and false is returned.
enum class FlushMode { Durable, Deferred };
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr,
                         FlushMode flush = FlushMode::Durable);

/// Flushes everything written on the file system that holds `path` (syncfs); false, with
/// `error` (when given), when the flush reports a failure.
bool SyncFileSystem(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Engine
