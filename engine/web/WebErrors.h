#pragma once
// The error texts of failed web requests. Network failures of the same kind read the
// same whatever the platform's library says, so callers (and scripts) can tell a host
// that cannot be resolved from one that refuses the connection, a time-out, a TLS
// failure or an HTTP error status.
#include <string>
#include <string_view>

namespace Engine {

inline constexpr std::string_view kWebAbortedError = "Request aborted";

/// The reason phrase of a common HTTP status ("Not Found"); "" for others.
std::string_view HttpReasonPhrase(long status);

/// "HTTP/1.1 404 Not Found"; "HTTP/1.1 599" for a status without a known phrase.
std::string HttpStatusError(long status);

/// The text for a libcurl result code: "Cannot resolve destination host", "Cannot connect
/// to destination host", "Request timeout", "Unable to complete SSL connection: <detail>";
/// anything else is `detail` (libcurl's error buffer) or libcurl's text for the code.
std::string NetworkErrorText(int curlCode, std::string_view detail);

}  // namespace Engine
