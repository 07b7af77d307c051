/*
 * Lists the files below a root folder once, at construction, and then answers pattern and folder
 * queries from that sorted list without going back to the disk. Patterns and paths are both cut at
 * '/' and compared component by component, so a '*' cannot cross a folder boundary. Matching does
 * not call GlobProblem; a caller has to ask it first to learn why a pattern is unusable.
 */
#include "tools/pack/SourceTree.h"

#include "foundation/Wildcard.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "tools/pack/PackError.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

// Empty parts are kept: "a//b" gives "a", "" and "b", and "a/" ends with an empty part.
// GlobProblem relies on this to find empty folder names. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// One component against one pattern component, with '*' and '?'.
bool ComponentMatch(std::string_view pattern, std::string_view name) { return Orvane::WildcardMatch(pattern, name); }

bool PartsMatch(const std::vector<std::string_view>& pattern, std::size_t pi, const std::vector<std::string_view>& path,
                std::size_t ni) {
    while (pi < pattern.size()) {
        if (pattern[pi] == "**") {
            // Collapse repeated "**" and try every number of folders it may take.
            while (pi + 1 < pattern.size() && pattern[pi + 1] == "**") ++pi;
            if (pi + 1 == pattern.size()) return ni < path.size();  // trailing "**": any file below
            for (std::size_t skip = ni; skip < path.size(); ++skip)
                if (PartsMatch(pattern, pi + 1, path, skip)) return true;
            return false;
        }
        if (ni >= path.size() || !ComponentMatch(pattern[pi], path[ni])) return false;
        ++pi;
        ++ni;
    }
    return ni == path.size();
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view path) { return PartsMatch(Split(pattern), 0, Split(path), 0); }

std::string GlobProblem(std::string_view pattern) {
    if (pattern.empty()) return "is empty";
    if (pattern.front() == '/') return "must be relative to the source folder";
    if (pattern.find('\\') != std::string_view::npos) return "must use '/' as the folder separator";
    for (std::string_view part : Split(pattern)) {
        if (part.empty()) return "has an empty folder name";
        if (part == "." || part == "..") return "must not contain \".\" or \"..\"";
    }
    return "";
}

SourceTree::SourceTree(const fs::path& root, const std::vector<fs::path>& excluded) : root_(root) {
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) throw PackError::In(root_.string(), "is not a folder");
    std::set<fs::path> skip;
    for (const fs::path& file : excluded) {
        // Made canonical, as the listed entries are below, so that a relative and an absolute
        // spelling of one file compare equal.
        const fs::path canonical = fs::weakly_canonical(file, ec);
        if (!ec) skip.insert(canonical);
    }
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& entry = it->path();
        if (entry.filename().string().starts_with(".")) {
            // Skipping the entry alone would still let the iterator descend into the hidden
            // folder.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        if (skip.count(fs::weakly_canonical(entry, ec))) continue;
        files_.push_back(entry.lexically_relative(root_).generic_string());
    }
    if (ec) throw PackError::In(root_.string(), "cannot be listed: " + ec.message());
    // Directory order is unspecified; Match and Below keep the order set here.
    std::sort(files_.begin(), files_.end());
}

std::vector<std::string> SourceTree::Match(std::string_view pattern) const {
    std::vector<std::string> out;
    for (const std::string& file : files_)
        if (GlobMatch(pattern, file)) out.push_back(file);
    return out;
}

std::vector<std::string> SourceTree::Below(std::string_view folder) const {
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // With the slash, "art" picks "art/x.png" but not "artwork/x.png".
    prefix += '/';
    std::vector<std::string> out;
    for (const std::string& file : files_)
        if (file.starts_with(prefix)) out.push_back(file);
    return out;
}

}  // namespace Orvane::Pack
