/*
 * Whole-file reading and writing over raw POSIX descriptors, plus directory, deletion, move and
 * path-text helpers built on std::filesystem. The public read and write functions funnel into
 * ReadRaw and WriteRaw, which loop until all bytes are transferred and turn errno into
 * std::system_error. Text passes through ReadAllText, SplitLines and JoinLines as UTF-8 bytes,
 * with a leading byte order mark dropped on the way in. DeleteTree and DeleteContents call each
 * other to empty a directory before removing it.
 */
#include "foundation/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Orvane::FileIo {
namespace {

// Takes errno by value, so building the message cannot disturb it.
[[noreturn]] void ThrowErrno(const char* what, const fs::path& path, int err) {
    throw std::system_error(err, std::generic_category(), std::string(what) + " '" + path.string() + "'");
}

// Owns one POSIX file descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    // Closes now so that a failing close (delayed write error) is reported.
    int Close() {
        const int rc = ::close(fd_);
        // The descriptor is given up even when close fails; -1 keeps the destructor from closing
        // it a second time.
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Truncates an existing file at open, so a failure part way leaves the file short, not with its
// old content.
void WriteRaw(const fs::path& path, const char* data, std::size_t size) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0) ThrowErrno("cannot open for writing", path, errno);
    while (size > 0) {
        const ssize_t n = ::write(fd.Get(), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot write", path, errno);
        }
        // write may accept fewer bytes than asked; the loop goes on with the rest.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (fd.Close() != 0) ThrowErrno("cannot write", path, errno);
}

template <class Container>
Container ReadRaw(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) ThrowErrno("cannot open for reading", path, errno);
    struct stat st {};
    std::size_t expected = 0;
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) expected = static_cast<std::size_t>(st.st_size);

    // Sized from the file's length; grows when the file turns out longer (or reports none).
    Container out;
    // The spare byte leaves room for the read that reports end of file. For 10 bytes the buffer is
    // 11: the first read can fill 10, the next returns 0 without growing it. With no known length
    // it starts at 1 and doubles.
    out.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd.Get(), out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot read", path, errno);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return out;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// True for anything that exists and is not a directory, devices included. Links are followed, so a
// dangling one gives false.
bool IsFile(const fs::path& path) {
    const fs::file_status st = fs::status(path);
    return fs::exists(st) && !fs::is_directory(st);
}

bool IsDirectory(const fs::path& path) { return fs::is_directory(fs::status(path)); }

// Best effort: adds the owner's read and write bits if either is missing, and ignores failures.
void MakeWritable(const fs::path& path) noexcept {
    constexpr fs::perms ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
    std::error_code ec;
    const fs::perms current = fs::status(path, ec).permissions();
    if (ec || (current & ownerReadWrite) == ownerReadWrite) return;
    fs::permissions(path, ownerReadWrite, fs::perm_options::add, ec);
}

void EnsureDirectory(const fs::path& dir) {
    fs::create_directories(dir);
    if (!fs::is_directory(dir))
        throw fs::filesystem_error("cannot create directory", dir, std::make_error_code(std::errc::not_a_directory));
}

void EnsureParentDirectory(const fs::path& filePath) {
    const fs::path parent = filePath.parent_path();
    if (!parent.empty()) EnsureDirectory(parent);
}

void WriteAll(const fs::path& path, std::span<const std::uint8_t> data) {
    WriteRaw(path, reinterpret_cast<const char*>(data.data()), data.size());
}

void WriteAll(const fs::path& path, std::string_view text) { WriteRaw(path, text.data(), text.size()); }

std::vector<std::uint8_t> ReadAllBytes(const fs::path& path) { return ReadRaw<std::vector<std::uint8_t>>(path); }

std::string ReadAllText(const fs::path& path) {
    std::string text = ReadRaw<std::string>(path);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a newline, end is npos and substr takes the rest; the break below is then
        // needed, since npos + 1 wraps to 0 and nothing would be removed. "a\r\n\nb\n" gives "a",
        // "" and "b", with no empty line after the last newline.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size() + 1;
    std::string text;
    text.reserve(total);
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

void DeleteContents(const fs::path& dir) {
    // Listed first: removing entries while a directory is being read is unspecified.
    std::vector<fs::path> files;
    std::vector<fs::path> links;
    std::vector<fs::path> dirs;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        // Does not follow links, so a link to a directory is removed itself and its target's
        // contents stay. Links also skip MakeWritable, which would change the target's
        // permissions.
        const fs::file_status st = entry.symlink_status();
        if (fs::is_directory(st)) dirs.push_back(entry.path());
        else if (fs::is_symlink(st)) links.push_back(entry.path());
        else files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
        MakeWritable(file);
        fs::remove(file);
    }
    for (const fs::path& link : links) fs::remove(link);
    for (const fs::path& sub : dirs) DeleteTree(sub);
}

void DeleteTree(const fs::path& dir) {
    DeleteContents(dir);
    fs::remove(dir);
}

std::string_view FileNameOf(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start);
}

// The result keeps its dot: "a.d/b.tar.gz" gives ".gz", "name." gives "", and ".profile" gives
// ".profile".
std::string ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    return std::string(name.substr(dot));
}

void MoveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("cannot move file", from, to, ec);
    // rename cannot cross file systems, so copy instead; a failed copy throws before the source is
    // removed.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

}  // namespace Orvane::FileIo
