#pragma once
// Runs the host for a parsed command line and returns the process exit status.
#include "app/CommandLine.h"

namespace Orvane::App {

int RunHost(const CommandLine& options);

}  // namespace Orvane::App
