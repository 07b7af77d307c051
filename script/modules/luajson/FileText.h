#pragma once
// Whole-file reads and writes for load / dump / parseFile / save, with a result that tells
// opening apart from reading or writing (the module reports them differently).
#include <cstddef>
#include <string>

namespace Orvane::LuaRapidJson {

enum class FileResult { Ok, OpenFailed, IoFailed };

/// Replaces `out` with the file's bytes (reusing its capacity).
FileResult ReadFileInto(const char* path, std::string& out);
/// Creates or replaces the file with exactly `size` bytes of `data`.
FileResult WriteFileFrom(const char* path, const char* data, std::size_t size);

}  // namespace Orvane::LuaRapidJson
