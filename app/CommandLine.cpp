#include "app/CommandLine.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Orvane::App {
namespace {

bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseDouble(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string UsageText() {
    return "usage: orvane [--package DIR] [--data DIR] [--simulate DIR]\n"
           "              [--headless | --window | --screenshot FILE] [--frames N | --seconds S]\n"
           "              [--device NAME|WxH] [--log-level info|warning|error] [--api[=luals]] [--help]\n"
           "\n"
           "  --package DIR    the package folder to boot from (default: the demo packed at build time)\n"
           "  --data DIR       the writable data folder (default: $XDG_DATA_HOME/orvane or\n"
           "                   ~/.local/share/orvane)\n"
           "  --simulate DIR   run the scripts from the plain .lua files under DIR (require path\n"
           "                   Start.Lua.GameMain -> DIR/Start/Lua/GameMain.lua), without bundles\n"
           "                   or content update\n"
           "  --ca-file FILE   CA certificates (PEM) to verify HTTPS content servers with, instead of\n"
           "                   the system's (config.txt \"caFile\" when not given)\n"
           "  --headless       no display; prints a progress line during the copy and downloads\n"
           "  --window         an SDL window (the default when a display is available)\n"
           "  --screenshot F   off-screen; writes the last frame to the PNG file F\n"
           "  --frames N, --seconds S   stop after N frames / S seconds of frames\n"
           "  --device D       the device profile: a name or WxH\n"
           "  --api[=luals]    print the script-visible types (or Lua annotation stubs) and exit\n"
           "\n"
           "Exit status: 0 when the scripts quit or the frame budget ends; 1 when the boot cannot\n"
           "go on (the line says why); 2 for bad usage; 3 when a headless update failed (the\n"
           "network-error dialog would wait for someone to confirm it).\n";
}

bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name, std::string& into) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--package") {
            if (!value("--package", out.packageFolder)) return false;
        } else if (arg == "--data") {
            if (!value("--data", out.dataFolder)) return false;
        } else if (arg == "--ca-file") {
            if (!value("--ca-file", out.caFile)) return false;
        } else if (arg == "--simulate") {
            if (!value("--simulate", out.simulateFolder)) return false;
        } else if (arg == "--headless") {
            out.display = DisplayMode::Headless;
        } else if (arg == "--window") {
            out.display = DisplayMode::Window;
        } else if (arg == "--screenshot") {
            if (!value("--screenshot", out.screenshotFile)) return false;
            out.display = DisplayMode::Screenshot;
        } else if (arg == "--frames") {
            if (!value("--frames", v)) return false;
            int n = 0;
            if (!ParseInt(v, n) || n < 0) {
                error = "--frames needs a non-negative whole number, got '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (arg == "--seconds") {
            if (!value("--seconds", v)) return false;
            double s = 0;
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds needs a non-negative number, got '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (arg == "--device") {
            if (!value("--device", out.device)) return false;
        } else if (arg == "--log-level") {
            if (!value("--log-level", v)) return false;
            if (!Engine::ParseLogLevel(v, out.logLevel)) {
                error = "--log-level must be info, warning or error, got '" + v + "'";
                return false;
            }
        } else if (arg == "--api") {
            out.api = true;
        } else if (arg.rfind("--api=", 0) == 0) {
            out.api = true;
            out.apiFormat = arg.substr(6);
            if (out.apiFormat != "luals") {
                error = "--api accepts only =luals, got '" + arg + "'";
                return false;
            }
        } else {
            error = "unknown argument '" + arg + "'\n" + UsageText();
            return false;
        }
    }
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be combined";
        return false;
    }
    return true;
}

}  // namespace Orvane::App
