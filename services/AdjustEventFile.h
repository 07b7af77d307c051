#pragma once
// The attribution event-name file, "/adjust/" + app token + ".txt" in the package folder:
// entries "name:token" separated by CR LF or '|' (a lone LF is part of an entry); further
// ':' fields are ignored; names and tokens are taken exactly as written. An entry without
// ':' (also the empty entry a final line break leaves) or a repeated name ends the
// reading; the entries before it count.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvane {

struct AdjustEventFile {
    /// (name, token) in file order, up to the first bad entry.
    std::vector<std::pair<std::string, std::string>> entries;
    /// Why the reading ended early ("" when every entry was read).
    std::string error;

    static AdjustEventFile Parse(std::string_view text);
};

}  // namespace Orvane
