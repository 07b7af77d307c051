#pragma once
// Output that appears whole or not at all. A command writes into a staged folder beside
// its target (same parent, so the final rename stays on one file system) and commits at
// the end: the old target, if any, is swapped out and removed. A run that fails before
// Commit leaves the target exactly as it was and removes the staged folder, together with
// any parent folders it had to create.
//
// The output is made for others to read (a web server's workers, the app's build): the
// staged folder gets the usual mode of a new folder (0777 less the umask), as do the
// files and folders written into it. Scratch and swap folders stay private.
#include <filesystem>
#include <string>

namespace Orvane::Pack {

class StagedFolder {
public:
    /// Creates an empty staged folder beside `target`. Raises PackError when `target`
    /// exists but is not a folder, or when the folder cannot be made.
    explicit StagedFolder(std::filesystem::path target);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    /// Where to write.
    const std::filesystem::path& Path() const { return staged_; }
    const std::filesystem::path& Target() const { return target_; }
    /// Puts the staged folder in the target's place. Raises PackError on failure, leaving
    /// the old target in place.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path staged_;
    std::filesystem::path createdParent_;  // topmost parent folder made for the target, if any
    bool committed_ = false;
};

/// A private folder under the system's temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Who may enter a folder made by MakeUniqueFolder.
enum class FolderAccess {
    Private,  // the owner only (mode 0700)
    Shared,   // as any new folder: 0777 less the umask
};

/// A unique new empty folder `<parent>/<prefix>XXXXXX`; raises PackError.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix,
                                       FolderAccess access = FolderAccess::Private);

}  // namespace Orvane::Pack
