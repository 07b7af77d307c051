/*
 * Hashes files and memory blocks with MD5 through OpenSSL, writes and reads whole files, and walks
 * folder trees to list, copy or delete what they hold. Content reads and writes go through FileIo,
 * while digests read the file descriptor directly, block by block. The folder walkers build on
 * List, which takes a sorted snapshot of one folder, so results come out in a repeatable order.
 * The two directory copies share CopyTree and differ just in the skip test they hand it. No state
 * is kept between calls; the collectors append to a list the caller owns and never clear it.
 */
#include "foundation/FileTool.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "foundation/FileIo.h"

namespace fs = std::filesystem;
namespace FileIo = Orvane::FileIo;

namespace {

// ---- Digest helpers -----------------------------------------------------------------------

constexpr std::size_t kMd5Size = 16;
// Read size of GetFileMd5: large enough that system-call overhead vanishes against the
// digest work, small enough to stay in cache.
constexpr std::size_t kFileBlockSize = std::size_t{1} << 20;

// The oldest queued OpenSSL error as text (the queue is then cleared), or `fallback`.
std::string OpenSslError(const char* fallback) {
    // Taking the code removes that entry from the thread's queue. Clearing the rest keeps
    // leftovers from being reported as the cause of a later, unrelated failure. Zero means nothing
    // was queued, as when a digest merely has the wrong size, and then the fallback is the
    // message.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Writes two digits per byte, high half first, so 0xA3 becomes "a3" and a 16-byte digest gives 32
// characters.
std::string ToHex(const unsigned char* digest, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return hex;
}

// Lets unique_ptr release the digest context on every way out of DigestFile, including its throws.
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Owns one open descriptor and closes it on scope exit. Copying is deleted because two owners
// would close the same number twice. When the constructor throws, the destructor does not run, so
// a failed open is never closed.
class ReadFd {
public:
    explicit ReadFd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open '" + path + "'");
    }
    ~ReadFd() { ::close(fd_); }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Feeds the file to the digest one block at a time, so memory use stays at one buffer whatever the
// file's length.
std::string DigestFile(const std::string& fileName) {
    ReadFd fd(fileName);

    // Small files get a buffer of their own size, so verifying many small downloads does
    // not pay for a 1 MiB allocation each time.
    std::size_t blockSize = kFileBlockSize;
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The extra byte lets one read take the whole of a small file: 3 bytes get a 4-byte
        // buffer, the first read returns 3 and the second 0. It also gives an empty file a 1-byte
        // buffer, since a read of zero bytes would look like the end of the file. From 1 MiB
        // upwards the block stays at kFileBlockSize.
        blockSize = std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 1, kFileBlockSize);
        ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(blockSize);

    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error(OpenSslError("cannot start the MD5 digest"));
    for (;;) {
        // A read may return fewer bytes than asked, so only the n bytes received are hashed and
        // only 0 ends the loop. A read interrupted by a signal is retried, as nothing was
        // consumed.
        const ssize_t n = ::read(fd.Get(), buffer.get(), blockSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "cannot read '" + fileName + "'");
        }
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<std::size_t>(n)) != 1)
            throw std::runtime_error(OpenSslError("MD5 digest update failed"));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size != kMd5Size)
        throw std::runtime_error(OpenSslError("MD5 digest failed"));
    return ToHex(digest, size);
}

// ---- Folder walking helpers ---------------------------------------------------------------

struct FolderListing {
    std::vector<fs::path> files;
    std::vector<fs::path> dirs;
};

// The direct entries of `folder` in name order; links count by what they point to.
FolderListing List(const fs::path& folder) {
    // The listing is complete before the caller acts on it, so copying or recursing never happens
    // in the middle of an iteration. A missing folder raises here.
    FolderListing out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        // The error code overload keeps one unreadable entry from ending the walk. An entry whose
        // status fails, such as a link to a missing target, counts as a file.
        if (entry.is_directory(ec)) out.dirs.push_back(entry.path());
        else out.files.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting makes listings and copies repeatable.
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.dirs.begin(), out.dirs.end());
    return out;
}

std::string Slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string NameOrFull(const fs::path& dir, bool isFullName) {
    return isFullName ? Slashed(fs::absolute(dir).string()) : dir.filename().string();
}

// Names match exactly and by case: "Start", "Lobby" and "Game_A" pass, "start" and "Game" do not.
// Both collectors rely on this test, so a new name here changes both.
bool IsCollectedFolder(const std::string& name) {
    return name == "Start" || name == "Lobby" || name.starts_with("Game_");
}

// Creates the target before listing the source, so an empty folder is copied too. The skip test
// sees file names only: a sub-folder called "old.zip" is still copied when ".zip" files are
// skipped.
template <class SkipFile>
void CopyTree(const fs::path& src, const fs::path& dst, const SkipFile& skip) {
    FileIo::EnsureDirectory(dst);
    const FolderListing listing = List(src);
    for (const fs::path& file : listing.files) {
        const std::string name = file.filename().string();
        if (name.ends_with(".meta") || skip(name)) continue;
        fs::copy_file(file, dst.string() + "/" + name, fs::copy_options::overwrite_existing);
    }
    for (const fs::path& dir : listing.dirs) CopyTree(dir, dst.string() + "/" + dir.filename().string(), skip);
}

// Resumes after the inserted text, so a replacement that contains the search text is not replaced
// again: "a" to "aa" turns "aba" into "aabaa". The search text must not be empty, because an empty
// one matches at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

}  // namespace

std::string FileTool::GetMD5Hash(std::span<const std::uint8_t> bytedata) {
    try {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        // The buffer has room for any OpenSSL digest, so the size check is what guarantees 32
        // digits in the result.
        if (EVP_Digest(bytedata.data(), bytedata.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != kMd5Size)
            throw std::runtime_error(OpenSslError("MD5 digest failed"));
        return ToHex(digest, size);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("GetMD5Hash() fail,error:") + e.what());
    }
}

std::string FileTool::GetFileMd5(const std::string& fileName) {
    try {
        // A directory also yields "". A file that exists but cannot be opened raises instead, so
        // callers can tell the two apart.
        if (!FileIo::IsFile(fileName)) return "";
        return DigestFile(fileName);
    } catch (const std::exception& e) {
        // Every cause becomes a runtime_error with a text prefix; the error code of a system_error
        // survives only in the message.
        throw std::runtime_error(std::string("GetMD5HashFromFile() fail,error:") + e.what());
    }
}

std::uint64_t FileTool::GetFileSize(const std::string& fileName) { return fs::file_size(fileName); }

void FileTool::MakeSureFolderExists(const std::string& folderPath) { FileIo::EnsureDirectory(folderPath); }

void FileTool::SaveFile(std::span<const std::uint8_t> bytes, const std::string& path, const std::string& filePathName) {
    FileIo::EnsureDirectory(path);
    const std::size_t lastSlash = filePathName.rfind('/');
    // With path "/d/" and name "ui/a.bin" the last slash is at 2, so "/d/ui/" is created before
    // "/d/ui/a.bin" is written.
    if (lastSlash != std::string::npos) FileIo::EnsureDirectory(path + filePathName.substr(0, lastSlash + 1));
    FileIo::WriteAll(path + filePathName, bytes);
}

void FileTool::SaveFile(const std::string& txt, const std::string& path, const std::string& fileName) {
    FileIo::WriteAll(path + fileName, std::string_view(txt));
}

void FileTool::SaveFile(const std::string& path, const std::vector<std::string>& allLine) {
    // The joined text is a temporary that lives until the end of this statement, so the view stays
    // valid throughout the write.
    FileIo::WriteAll(path, std::string_view(FileIo::JoinLines(allLine)));
}

std::vector<std::string> FileTool::ReadFile(const std::string& path) {
    return FileIo::SplitLines(FileIo::ReadAllText(path));
}

std::string FileTool::FileRead(const std::string& path) { return FileIo::ReadAllText(path); }

std::future<void> FileTool::SaveFileTest(std::vector<std::uint8_t> bytes, std::string path, std::string filePathName) {
    // The async policy forces a real thread instead of running the work at get(). The destructor
    // of the returned future waits for the task, so a caller that drops it blocks until the write
    // is over.
    return std::async(std::launch::async,
                      [bytes = std::move(bytes), path = std::move(path), name = std::move(filePathName)] {
                          SaveFile(std::span<const std::uint8_t>(bytes), path, name);
                      });
}

std::string FileTool::GetFolderName(const std::string& fullPath) {
    const std::size_t last = fullPath.rfind('/');
    if (last == std::string::npos)
        throw std::runtime_error("GetFolderName: '" + fullPath + "' has no folder component");
    // "a/b/c.txt" has its last slash at 3 and the one before at 1, so 1 character from index 2
    // gives "b". A slash at index 0 is handled apart because last - 1 would wrap around and search
    // the whole text.
    const std::size_t before = last == 0 ? std::string::npos : fullPath.rfind('/', last - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    return fullPath.substr(start, last - start);
}

std::string FileTool::CreateRelativePath(const std::string& startFolder, const std::string& fullPath) {
    const std::size_t lastSlash = fullPath.rfind('/');
    const std::string dir = lastSlash == std::string::npos ? std::string() : fullPath.substr(0, lastSlash);
    const std::size_t at = dir.find(startFolder);
    if (at == std::string::npos) return "";
    // For "Assets" and "/p/Assets/ui/x.png" the directory is "/p/Assets/ui" and the match is at 3,
    // so 3 + 6 + 1 = 10 leaves "ui". If the directory ends with the start folder, the index lies
    // past its end and the result is empty.
    const std::size_t start = at + startFolder.size() + 1;
    return start >= dir.size() ? std::string() : dir.substr(start);
}

void FileTool::RenameFolder(const std::string& oldFullPath, const std::string& newFullPath) {
    fs::rename(oldFullPath, newFullPath);
}

void FileTool::FileContentReplace(const std::string& path, const std::string& srcStr, const std::string& desStr) {
    if (srcStr.empty()) return;
    // Works line by line, so a search text containing a line break never matches. The file is
    // rewritten even without a match, which turns "\r\n" into "\n" and drops a byte order mark.
    std::vector<std::string> lines = ReadFile(path);
    for (std::string& line : lines) ReplaceAll(line, srcStr, desStr);
    SaveFile(path, lines);
}

void FileTool::CreatePath(const std::string& path, const std::string& resPath) {
    if (resPath.find('/') == std::string::npos) return;
    std::string current = path;
    std::size_t start = 0;
    // For "/d" and "ui/icons/a.png" this creates "/d/ui", then "/d/ui/icons"; "a.png" has no slash
    // after it and is left out.
    for (std::size_t slash = resPath.find('/'); slash != std::string::npos; slash = resPath.find('/', start)) {
        current += "/" + resPath.substr(start, slash - start);
        FileIo::EnsureDirectory(current);
        start = slash + 1;
    }
}

void FileTool::ClearFolder(const std::string& path) { FileIo::DeleteContents(path); }

void FileTool::DeleteAllFileByExtension(const std::string& path, const std::string& extension,
                                        const std::string& exception) {
    std::vector<std::string> files;
    // Collects everything before the first removal, so the walk never sees a folder changing. A
    // failed removal raises and leaves the remaining files in place.
    CollectionFile(path, extension, files, exception);
    for (const std::string& file : files) fs::remove(file);
}

void FileTool::CollectionFile(const std::string& folderName, const std::string& extension,
                              std::vector<std::string>& fileNameList, const std::string& exception) {
    // "lua" and ".lua" both become ".lua"; an empty extension stays empty and switches the test
    // off. The exception always gets a dot in front, so it is passed without one, unlike the
    // exceptions of CopyDirectory.
    const std::string wanted = extension.empty() || extension.starts_with('.') ? extension : "." + extension;
    const std::string skipped = "." + exception;
    const FolderListing listing = List(folderName);
    for (const fs::path& file : listing.files) {
        const std::string name = file.filename().string();
        if (!wanted.empty() && FileIo::ExtensionOf(name) != wanted) continue;
        if (!exception.empty() && name.ends_with(skipped)) continue;
        fileNameList.push_back(Slashed(fs::absolute(file).string()));
    }
    for (const fs::path& dir : listing.dirs) CollectionFile(dir.string(), extension, fileNameList, exception);
}

void FileTool::CollectionFolder(const std::string& folderName, bool isFullName, std::vector<std::string>& list) {
    for (const fs::path& dir : List(folderName).dirs) {
        const std::string name = dir.filename().string();
        if (!IsCollectedFolder(name)) continue;
        list.push_back(NameOrFull(dir, isFullName));
        // Only "Start" is searched further. A root holding "Lobby" and "Start", with "Game_A"
        // inside "Start", gives "Lobby", "Start", "Game_A"; folders inside "Lobby" are not looked
        // at.
        if (name == "Start") CollectionFolder(dir.string(), isFullName, list);
    }
}

void FileTool::CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                         std::vector<std::string>& list) {
    for (const fs::path& dir : List(folderName).dirs) {
        const std::string name = dir.filename().string();
        if (name == ".vscode" || !IsCollectedFolder(name)) continue;
        list.push_back(NameOrFull(dir, isFullName));
        // Below "Start" the name filter no longer applies: the helper takes ordinary folders such
        // as "ui" too. With short names the list does not show how deep a folder lay.
        if (name == "Start") CollectionBuildSubLuadFolder(dir.string(), isFullName, list);
    }
}

void FileTool::CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                            std::vector<std::string>& list) {
    for (const fs::path& dir : List(folderName).dirs) {
        if (dir.filename() == ".vscode") continue;
        list.push_back(NameOrFull(dir, isFullName));
        CollectionBuildSubLuadFolder(dir.string(), isFullName, list);
    }
}

void FileTool::CopyDirectoryAll(const std::string& srcdir, const std::string& desPath) {
    CopyTree(srcdir, desPath, [](const std::string&) { return false; });
}

void FileTool::CopyLua(const std::string& srcdir, const std::string& desPath, const std::string& suffix,
                       const std::string& /*extension*/) {
    static constexpr std::string_view kLua = ".lua";
    for (const fs::path& file : List(srcdir).files) {
        const std::string name = file.filename().string();
        if (!name.ends_with(kLua)) continue;
        // "main.lua" with suffix ".txt" becomes "main.txt"; the suffix must bring its own dot. The
        // target folder is not created here, so it has to exist, and sub-folders are not visited.
        const std::string target = name.substr(0, name.size() - kLua.size()) + suffix;
        fs::copy_file(file, desPath + "/" + target, fs::copy_options::overwrite_existing);
    }
}

void FileTool::CopyDirectory(const std::string& srcdir, const std::string& desPath, const std::string& exception) {
    // The comparison includes the dot, so ".zip" matches and "zip" does not. An empty exception
    // matches names without an extension, and those files are then skipped.
    CopyTree(srcdir, desPath, [&](const std::string& name) { return FileIo::ExtensionOf(name) == exception; });
}

void FileTool::CopyDirectory(const std::string& srcdir, const std::string& desPath,
                             const std::vector<std::string>& exceptions) {
    // The test borrows the caller's list, which is fine because CopyTree finishes before this
    // returns. An empty list skips nothing beyond the ".meta" files.
    CopyTree(srcdir, desPath, [&](const std::string& name) {
        return std::find(exceptions.begin(), exceptions.end(), FileIo::ExtensionOf(name)) != exceptions.end();
    });
}
