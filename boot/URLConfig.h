#pragma once
// Start-up address constants for the scripts. The host takes its real addresses from the
// start-up configuration (UpdateManager), never from here.
#include <string>

namespace Orvane {

class URLConfig {
public:
    static inline const std::string versionUrl;
    static inline const std::string cdnUrl;
    /// Where a local content build is written during development.
    static inline const std::string cdnTemPath = "build/content";
    /// A development content server on this machine.
    static inline const std::string updateUrl = "http://127.0.0.1:8000";

    static std::string channel() { return "10000"; }
};

}  // namespace Orvane
