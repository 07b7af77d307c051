#pragma once
// The CA bundle that content servers are verified against. The command line's
// "--ca-file" is set on the web service at start; config.txt's "caFile" (relative paths
// from the package folder) applies only when none is set yet, so the command line wins.
// Without either the system's store is used.
#include <string>

namespace Orvane {

/// Sets config.txt's `caFile` on the current runtime's web service, as above; an error
/// line names a file that does not exist (HTTPS requests then fail and name the CA file).
void UseConfiguredCaFile(const std::string& caFile);

}  // namespace Orvane
