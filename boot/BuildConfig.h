#pragma once
// Build-wide constants shared by the content tool and the host.
#include <string_view>

namespace Orvane {

struct BuildConfig {
    /// File name of the version manifest in the package folder, the data folder and each
    /// version folder of the content server.
    static constexpr std::string_view versionFileName = "versions.csv";
};

}  // namespace Orvane
