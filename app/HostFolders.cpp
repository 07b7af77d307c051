/*
 * Supplies the fallback folders: a package path fixed at compile time and a data path worked out
 * from the environment.
 */
#include "app/HostFolders.h"

#include <cstdlib>
#include <filesystem>

#ifndef ORVANE_DEFAULT_PACKAGE
#error "ORVANE_DEFAULT_PACKAGE (the packed demo's folder) is set by the build"
#endif

namespace Orvane::App {

std::string DefaultPackageFolder() { return ORVANE_DEFAULT_PACKAGE; }

std::string DefaultDataFolder() {
    namespace fs = std::filesystem;
    // Unset, empty or relative values fall through to HOME, then to a relative folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        return (fs::path(xdg) / "orvane").string();
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return (fs::path(home) / ".local" / "share" / "orvane").string();
    return "orvane-data";
}

}  // namespace Orvane::App
