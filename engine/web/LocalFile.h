#pragma once
// Local file reads for web requests: which URLs name a local file, and a reader that
// fetches a file in large blocks so the web worker can interleave it with network
// transfers and report progress by bytes.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The local path a URL names, or nullopt when the URL is for the network.
///   "file:///abs/path", "file://localhost/abs/path", "file:/abs/path": the path,
///       percent-decoded, without a query ("?...") or fragment ("#...");
///   "/abs/path" (a plain absolute path): the path as written.
/// A file URL that names another host, or whose decoded path is not absolute, gives an empty
/// path (it cannot be opened); so does any path holding a NUL byte.
std::optional<std::string> LocalPathOfUrl(std::string_view url);

/// Reads one file from start to end, a block at a time.
class LocalFileReader {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    /// Opens a regular file; false when it is missing or cannot be opened.
    bool Open(const std::string& path);
    /// The file's size when it was opened.
    std::uint64_t size() const noexcept { return size_; }

    enum class Step { More, End, Failed };
    /// Appends the next block (at most kBlockSize bytes) to `out`.
    Step ReadBlock(std::string& out);

private:
    std::ifstream in_;
    std::string block_;
    std::uint64_t size_ = 0;
};

}  // namespace Engine
