#pragma once
// Whole-file reads and writes and directory helpers shared by FileTool and GameUtility.
//
// Every function raises on failure: std::system_error for file content I/O (the message
// names the operation and the path) and std::filesystem::filesystem_error for directory
// operations. Text is handled as raw UTF-8 bytes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::FileIo {

/// Whether something other than a directory exists at `path` (symbolic links followed).
/// A missing path or one that runs through a regular file is simply absent; other status
/// failures (a name too long, a search permission denied) raise.
bool IsFile(const std::filesystem::path& path);
/// Whether a directory exists at `path` (symbolic links followed); raises like IsFile.
bool IsDirectory(const std::filesystem::path& path);

/// Gives the file normal attributes: adds the owner read and write permission bits when
/// they are missing. Best effort: a file we may not chmod (another owner, a read-only mount)
/// is used as it is, and the read, write or delete that follows reports its own failure.
void MakeWritable(const std::filesystem::path& path) noexcept;

/// Creates `dir` with its missing parents; raises when something that is not a directory
/// is in the way.
void EnsureDirectory(const std::filesystem::path& dir);
/// Creates the folder that will hold `filePath` (nothing when it has no folder part).
void EnsureParentDirectory(const std::filesystem::path& filePath);

/// Creates or replaces the file with exactly `data`.
void WriteAll(const std::filesystem::path& path, std::span<const std::uint8_t> data);
void WriteAll(const std::filesystem::path& path, std::string_view text);

std::vector<std::uint8_t> ReadAllBytes(const std::filesystem::path& path);
/// The file's text with a leading UTF-8 byte order mark removed.
std::string ReadAllText(const std::filesystem::path& path);

/// Splits text into lines on '\n', dropping one trailing '\r' per line; a final line break
/// does not start another line ("a\nb\n" -> {"a", "b"}; "" -> {}).
std::vector<std::string> SplitLines(std::string_view text);
/// Each line followed by '\n'.
std::string JoinLines(const std::vector<std::string>& lines);

/// Deletes everything inside `dir`: files directly in it first (after MakeWritable), then
/// each sub-directory the same way. Symbolic links are removed themselves, never followed.
void DeleteContents(const std::filesystem::path& dir);
/// DeleteContents, then removes `dir` itself.
void DeleteTree(const std::filesystem::path& dir);

/// The extension of the last path component: from its last '.' on, as written; empty when
/// the name has no '.' or ends with one.
std::string ExtensionOf(std::string_view path);
/// The last '/'-separated component.
std::string_view FileNameOf(std::string_view path);

/// Moves a file, replacing an existing target file; falls back to copy and delete when the
/// target is on another file system.
void MoveFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Orvane::FileIo
