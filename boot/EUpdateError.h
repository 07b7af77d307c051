#pragma once
// Error codes of the content update, passed to the callbacks of the update manager and
// of the download drivers.
#include <cstdint>

namespace Orvane {

enum class EUpdateError : std::int32_t {
    None = 0,
    /// Never produced.
    ReadLocalVersionError = 1,
    /// The version list or the manifest request failed too many times in a row.
    HttpUrlError = 2,
    /// A file of a download pass failed after its retries, or a single-file download failed.
    NetError = 3,
    /// A single-file download did not match its digest.
    MD5Error = 4,
    /// An unexpected failure while scheduling a request retry.
    JosonError = 5,
};

}  // namespace Orvane
