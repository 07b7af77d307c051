#pragma once
// One entry of the first-start copy list "FileInfos.txt" (package folder): a file that the
// first start copies from the package folder into the data folder.
//
// The list is a JSON array of objects with the string members "path" and "pathName"; other
// members are ignored and a missing member reads as "". Both paths are relative to the
// content root with '/' separators; the copy refuses any that would leave the data folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane {

struct PathAndName {
    /// Folder part of the file relative to the content root; may be empty.
    std::string path;
    /// The file's path relative to the content root.
    std::string pathName;

    /// Parses a copy list, in list order. None (with one error line saying why) when the
    /// text is not JSON, not an array, holds an element that is not an object, or a
    /// "path"/"pathName" member that is not a string. A leading UTF-8 byte order mark is
    /// skipped.
    static std::optional<std::vector<PathAndName>> ReadList(std::string_view text);

    friend bool operator==(const PathAndName&, const PathAndName&) = default;
};

}  // namespace Orvane
