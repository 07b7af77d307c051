#pragma once
// The host's command line:
//   orvane [--package DIR] [--data DIR] [--simulate DIR] [--ca-file FILE]
//          [--headless | --window | --screenshot FILE] [--frames N | --seconds S]
//          [--fast] [--input FILE] [--device NAME|WxH] [--log-level LEVEL]
//          [--push-message TEXT] [--api[=luals|=templates]] [--help] [-- SCRIPT ARGS...]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace Orvane::App {

enum class DisplayMode { Auto, Headless, Window, Screenshot };

struct CommandLine {
    std::string packageFolder;
    std::string dataFolder;
    std::string simulateFolder;  // --simulate: scripts from plain files under it
    std::string caFile;          // --ca-file: CA bundle for HTTPS ("": config.txt's or the system's)
    DisplayMode display = DisplayMode::Auto;
    std::string screenshotFile;
    std::optional<int> frames;
    std::optional<double> seconds;
    bool fast = false;      // --fast: headless frames unpaced, simulated time
    std::string inputFile;  // --input: timed pointer events
    std::string device;
    std::optional<std::string> pushMessage;  // --push-message: handed to the scripts once they run
    Engine::LogLevel logLevel = Engine::LogLevel::Info;
    bool api = false;
    std::string apiFormat;  // "" (text), "luals" or "templates"
    bool help = false;
    /// Everything after "--", handed to the scripts as they are (LaunchArguments.args).
    std::vector<std::string> scriptArgs;
};

/// Fills `out`; false with a one-line `error` for a bad or unknown argument.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
std::string UsageText();

}  // namespace Orvane::App
