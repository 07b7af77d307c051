/*
 * Builds output in a hidden sibling of the target and renames it into place, so a half-written
 * result is not seen under the target's name. The constructor normalises the target, creates
 * missing parents and makes the staged folder; the caller fills it, then calls Commit. Until a
 * commit succeeds, the destructor deletes the staged folder and the parents recorded as created.
 */
#include "tools/pack/StagedFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "tools/pack/PackError.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {

namespace {

[[noreturn]] void FailToCreate(const fs::path& parent, int error) {
    throw PackError::In(parent.string(), std::string("cannot create a working folder: ") + std::strerror(error));
}

// mkdtemp's names, but mkdir's mode: the umask decides who else may read.
fs::path MakeSharedFolder(const fs::path& parent, const std::string& prefix) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 rng(seed());
    // The bounds are inclusive: sizeof is 63 with the terminating NUL, so 61 is the index of the
    // last letter.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[pick(rng)];
        const fs::path folder = parent / name;
        if (::mkdir(folder.c_str(), 0777) == 0) return folder;
        // Only a name collision is worth another try; other errors would recur with a new name.
        if (errno != EEXIST) FailToCreate(parent, errno);
    }
    FailToCreate(parent, EEXIST);
}

}  // namespace

fs::path MakeUniqueFolder(const fs::path& parent, const std::string& prefix, FolderAccess access) {
    if (access == FolderAccess::Shared) return MakeSharedFolder(parent, prefix);
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy.
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) FailToCreate(parent, errno);
    return fs::path(buffer.data());
}

StagedFolder::StagedFolder(fs::path target) : target_(fs::absolute(std::move(target)).lexically_normal()) {
    // A trailing slash ("/a/out/") leaves an empty filename; without this step the parent would be
    // the target itself and staging would happen inside it.
    if (target_.has_filename() == false) target_ = target_.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(target_, ec);
    if (fs::exists(status) && !fs::is_directory(status)) throw PackError::In(target_.string(), "exists and is not a folder");

    const fs::path parent = target_.parent_path();
    if (!fs::exists(parent, ec)) {
        fs::path top = parent;
        // Climbs to the topmost missing folder: for parent /a/b/c with only /a present, top ends
        // as /a/b. This must run before create_directories, which makes them all exist.
        while (!top.parent_path().empty() && top.parent_path() != top && !fs::exists(top.parent_path(), ec))
            top = top.parent_path();
        fs::create_directories(parent, ec);
        if (ec) throw PackError::In(parent.string(), "cannot be created: " + ec.message());
        createdParent_ = top;
    }
    staged_ = MakeUniqueFolder(parent, "." + target_.filename().string() + ".staged-", FolderAccess::Shared);
}

StagedFolder::~StagedFolder() {
    std::error_code ec;
    if (!committed_) {
        fs::remove_all(staged_, ec);
        if (!createdParent_.empty()) fs::remove_all(createdParent_, ec);
    }
}

void StagedFolder::Commit() {
    std::error_code ec;
    const fs::path parent = target_.parent_path();
    if (!fs::exists(target_, ec)) {
        fs::rename(staged_, target_, ec);
        if (ec) throw PackError::In(target_.string(), "cannot be put in place: " + ec.message());
        // Keeps the destructor from deleting createdParent_, which now holds the finished target.
        committed_ = true;
        return;
    }
    // Swap: the old folder moves aside (over an empty placeholder), the new one moves in,
    // and only then is the old one deleted.
    const fs::path old = MakeUniqueFolder(parent, "." + target_.filename().string() + ".old-");
    fs::rename(target_, old, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(old, ignored);
        throw PackError::In(target_.string(), "cannot be replaced: " + ec.message());
    }
    fs::rename(staged_, target_, ec);
    if (ec) {
        std::error_code back;
        // The first rename freed the target's name, so the old folder can move back.
        fs::rename(old, target_, back);
        throw PackError::In(target_.string(), "cannot be replaced: " + ec.message());
    }
    committed_ = true;
    // The new output is already in place, so a failed cleanup is not reported as a failed commit.
    fs::remove_all(old, ec);
}

ScratchFolder::ScratchFolder() : path_(MakeUniqueFolder(fs::temp_directory_path(), "orvane-pack-")) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overload reports failures without throwing filesystem_error out of the
    // destructor.
    fs::remove_all(path_, ec);
}

}  // namespace Orvane::Pack
