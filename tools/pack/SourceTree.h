#pragma once
// The files of a content source folder and the glob patterns that pick them.
//
// Paths are relative to the source folder with '/' separators. Names that begin with '.'
// (".git", ".DS_Store") are skipped with everything below them, and so are the files that
// the caller excludes (the description file itself).
//
// Patterns are '/'-separated like the paths. In one component '*' matches any run of
// characters and '?' one character; a component "**" matches any number of folders,
// none included. Matching is case-sensitive, as the file system is.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Pack {

/// Whether `path` matches `pattern`.
bool GlobMatch(std::string_view pattern, std::string_view path);
/// Why `pattern` cannot be used ("" when it can): empty, absolute, or with "." or ".."
/// components or backslashes.
std::string GlobProblem(std::string_view pattern);

class SourceTree {
public:
    /// Lists every file below `root`, except `excluded` files (absolute or relative to the
    /// working folder). Raises PackError when `root` is not a folder.
    explicit SourceTree(const std::filesystem::path& root, const std::vector<std::filesystem::path>& excluded = {});

    const std::filesystem::path& Root() const { return root_; }
    /// Every listed file, sorted by path.
    const std::vector<std::string>& Files() const { return files_; }
    /// The files matching `pattern`, sorted by path.
    std::vector<std::string> Match(std::string_view pattern) const;
    /// The files below the folder `folder` (a relative path), sorted; each relative to the
    /// source root.
    std::vector<std::string> Below(std::string_view folder) const;
    /// The absolute file of a listed path.
    std::filesystem::path FileOf(std::string_view path) const { return root_ / std::filesystem::path(std::string(path)); }

private:
    std::filesystem::path root_;
    std::vector<std::string> files_;
};

}  // namespace Orvane::Pack
