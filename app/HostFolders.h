#pragma once
// Where the host boots from and writes to when the command line does not say.
#include <string>

namespace Orvane::App {

/// The package folder packed from demo/ at build time.
std::string DefaultPackageFolder();
/// $XDG_DATA_HOME/orvane, else ~/.local/share/orvane, else ./orvane-data.
std::string DefaultDataFolder();

}  // namespace Orvane::App
