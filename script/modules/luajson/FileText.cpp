/*
 * Reads a whole file into a string and writes a block of bytes out as a whole file, both in binary
 * mode so no byte is translated. FilePtr owns the handle, so the file is closed even when growing
 * the string throws.
 */
#include "script/modules/luajson/FileText.h"

#include <cstdio>
#include <memory>

namespace Orvane::LuaRapidJson {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

FileResult ReadFileInto(const char* path, std::string& out) {
    FilePtr file(std::fopen(path, "rb"));
    if (!file) return FileResult::OpenFailed;
    out.clear();
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kChunk);
        const std::size_t got = std::fread(out.data() + used, 1, kChunk, file.get());
        out.resize(used + got);
        // A short read means end of file or an error, which ferror tells apart below. A file of
        // exactly 65536 bytes needs a second read that returns 0.
        if (got < kChunk) break;
    }
    return std::ferror(file.get()) ? FileResult::IoFailed : FileResult::Ok;
}

FileResult WriteFileFrom(const char* path, const char* data, std::size_t size) {
    FilePtr file(std::fopen(path, "wb"));
    if (!file) return FileResult::OpenFailed;
    const bool written = std::fwrite(data, 1, size, file.get()) == size;
    // Closing flushes; a failure there is a failed write as well.
    return written && std::fclose(file.release()) == 0 ? FileResult::Ok : FileResult::IoFailed;
}

}  // namespace Orvane::LuaRapidJson
