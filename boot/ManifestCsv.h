#pragma once
// The comma-separated record format of the version manifest "versions.csv".
//
// Text is UTF-8; Write puts a byte-order mark first and Read accepts text with or
// without one. One record per line, each line ending with '\n' ("\r\n" is read as a line
// end too). Fields are separated by commas. A double quote starts or ends a quoted
// stretch, in which commas and line breaks are ordinary characters and two double quotes
// stand for one; the quotes themselves are not part of the field, and a stretch may sit
// anywhere in a field (a"b,c"d reads as ab,cd). White space is never trimmed.
//
// Reading stops at the end of the text or at the first empty line (one with no
// characters at all); whatever follows an empty line is ignored. A quoted stretch still
// open at the end of the text makes the read fail.
//
// Writing quotes a field that holds a comma, a double quote or a line break (CR or LF),
// doubling every double quote inside; other fields are written unchanged, except that a
// record made of one empty field is written as "" so that it does not read as the empty
// line that ends the manifest.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::ManifestCsv {

using Record = std::vector<std::string>;

/// The UTF-8 byte-order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The records of `text` (each has at least one field), up to `maxRecords` of them. None
/// when a quoted stretch is not closed; `error` (when given) then says where.
std::optional<std::vector<Record>> Read(std::string_view text, std::size_t maxRecords = static_cast<std::size_t>(-1),
                                        std::string* error = nullptr);

/// Byte-order mark, then each record on its own line.
std::string Write(const std::vector<Record>& records);

/// One field as Write puts it into a record.
std::string FormatField(std::string_view field);

/// A field (a path, a size, a whole text) as a log line may show it: control characters
/// and the backslash are escaped (as \0, \n, \r, \t, \\ and otherwise \xNN), so a
/// name cannot cut a line or hide in it; at most `maxBytes` bytes of `text` are shown,
/// "..." marking a cut.
std::string EscapeForLog(std::string_view text, std::size_t maxBytes = 200);

}  // namespace Orvane::ManifestCsv
