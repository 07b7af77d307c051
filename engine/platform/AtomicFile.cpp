/*
 * Replaces files through a temporary and a rename, using POSIX calls where the result of a flush
 * or close matters. WriteFileAtomically creates the folder, writes, flushes, closes and renames in
 * that order, so a failure before the rename leaves the old file in place. Fail turns an error
 * number into text, and FileDescriptor closes whatever is still open on the way out.
 */
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace Engine {
namespace {

// Owns a POSIX file descriptor; Close() reports the result the destructor would lose.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Clears fd_ before closing so that the destructor does not close the same number again. Call
    // it on a valid descriptor.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may accept fewer bytes than asked: if 4 of 10 are taken, the loop continues with the
// remaining 6. An interrupted call is retried.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Fail(std::string* error, std::string what, const std::filesystem::path& path, int err) {
    if (error) *error = std::move(what) + " '" + path.string() + "': " + std::strerror(err);
    return false;
}

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& file) {
    std::filesystem::path tmp = file;
    // Appended, not swapped for the extension: save.json becomes save.json.tmp.
    tmp += ".tmp";
    return tmp;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         FlushMode flush) {
    namespace fs = std::filesystem;
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return Fail(error, "cannot create folder", folder, ec.value());
    }

    const fs::path tmp = AtomicTempPath(file);
    {
        FileDescriptor out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.valid()) return Fail(error, "cannot create", tmp, errno);
        const bool durable = flush == FlushMode::Durable;
        // Close is checked before the rename because a write error can surface as late as that.
        if (!WriteAll(out.get(), bytes) || (durable && ::fsync(out.get()) != 0) || !out.Close()) {
            // Saved first because removing the temporary can change errno.
            const int err = errno;
            fs::remove(tmp, ec);
            return Fail(error, "cannot write", tmp, err);
        }
    }

    fs::rename(tmp, file, ec);
    if (ec) {
        // Copied out because the remove below reuses ec.
        const int err = ec.value();
        fs::remove(tmp, ec);
        return Fail(error, "cannot replace", file, err);
    }

    if (flush == FlushMode::Deferred) return true;
    // Make the rename itself durable; a failure here no longer risks the content.
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

bool SyncFileSystem(const std::filesystem::path& path, std::string* error) {
    // An empty path stands for the current folder.
    FileDescriptor fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return Fail(error, "cannot open", path, errno);
    if (::syncfs(fd.get()) != 0) return Fail(error, "cannot flush the file system of", path, errno);
    return true;
}

}  // namespace Engine
