#pragma once
// Text helpers of the platform services.
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::ServiceText {

/// A secret (app token, key) as it may appear in logs and records: its first 4
/// characters, then "…" (the whole text when it is 4 characters or fewer, still with "…",
/// so that a short secret is not shown as if complete).
std::string Mask(std::string_view secret);

/// `text` cut at every `separator`, empty fields kept ("a==" on '=' -> "a", "", "").
std::vector<std::string> Split(std::string_view text, char separator);

/// RFC 3986 percent-encoding: A-Z a-z 0-9 - _ . ~ stay, every other byte of the UTF-8 text
/// becomes '%' and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);

/// The query part of a page address as the web-host bridge reads it: after the first '?'
/// up to a second '?' (if any); the whole text when there is no '?'.
std::string_view PageQuery(std::string_view url);

/// A number in its shortest round-trip decimal form ("9.99", "10", "1e+21").
std::string Decimal(double value);

/// `text` as a JSON string literal (quotes, backslashes and control characters escaped),
/// for log lines that carry outside text: a line break in it cannot start a new line.
std::string Quoted(std::string_view text);

/// Whether the update manager's debug-log switch (config.txt "openLog") is set.
bool OpenLog();

}  // namespace Orvane::ServiceText
