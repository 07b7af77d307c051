/*
 * Maps a URL to a local path and reads a local file block by block. LocalPathOfUrl gives no value
 * for a URL that is not local, an empty string for a local one that names no usable path, and the
 * path otherwise. Open must succeed before ReadBlock is called, which then appends one block per
 * call until it returns End or Failed.
 */
#include "engine/web/LocalFile.h"

#include <filesystem>
#include <system_error>

namespace Engine {
namespace {

// `prefix` is lower-case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool EqualsLowerNoCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && StartsWithNoCase(text, lower);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" -> "A"; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits, so decoded output is not decoded again: "%2541" becomes "%41",
            // not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> LocalPathOfUrl(std::string_view url) {
    // A NUL would cut the path short where the file is opened: such a path names nothing.
    if (!url.empty() && url.front() == '/') return url.find('\0') == std::string_view::npos ? std::string(url) : std::string();
    if (!StartsWithNoCase(url, "file:")) return std::nullopt;

    std::string_view rest = url.substr(5);
    // The query and fragment are cut before decoding, so an encoded "%3F" survives as a '?' in the
    // path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // Only an empty host or localhost means this machine: "//localhost/tmp/a" leaves "/tmp/a",
        // while another host yields the empty string.
        if (!host.empty() && !EqualsLowerNoCase(host, "localhost")) return std::string();
        if (slash == std::string_view::npos) return std::string();
        rest.remove_prefix(slash);
    }
    std::string path = PercentDecode(rest);
    // Checked after decoding, since "%00" becomes a NUL only there; a relative path is refused
    // too.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::string();
    return path;
}

bool LocalFileReader::Open(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    in_.open(path, std::ios::binary);
    if (!in_) return false;
    const auto size = std::filesystem::file_size(path, ec);
    // An unreadable size does not fail the open; it is stored as 0, and ReadBlock finds the end
    // from the stream itself.
    size_ = ec ? 0 : static_cast<std::uint64_t>(size);
    return true;
}

LocalFileReader::Step LocalFileReader::ReadBlock(std::string& out) {
    block_.resize(kBlockSize);
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    // The last block is usually short, so the bytes read are appended before the stream's state is
    // examined.
    out.append(block_.data(), static_cast<std::size_t>(in_.gcount()));
    if (in_.bad()) return Step::Failed;
    // When the file's length is an exact multiple of the block size, the last full block still
    // returns More, and the next call appends nothing and returns End.
    if (in_.eof()) return Step::End;
    return Step::More;
}

}  // namespace Engine
