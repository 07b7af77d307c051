/*
 * Turns the argument vector into a CommandLine and supplies the help text. ParseCommandLine walks
 * the arguments once, left to right, writing straight into the caller's struct, and stops at the
 * first problem with false and a message. Fields whose option is absent keep the value they came
 * in with, so the caller passes a freshly constructed struct. When options set the same field the
 * later one wins: `--headless --window` ends as Window. File and folder names are stored
 * unchecked; whether they exist is left to the code that uses them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Orvane::App {
namespace {

// Accepts the text only if from_chars consumes all of it: "12x" stops at the x and is refused, as
// are empty text, a leading space or plus sign, and a value too large for int. A refused "12x" has
// already written 12 to `out`, so callers must not use `out` after false.
bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// std::stod reports failure by throwing, both for text that is not a number and for one out of
// range; the catch turns both into false. It also stops quietly at the first character it cannot
// use, so `used` is compared with the length: "1.5s" gives used = 3 against a size of 4 and is
// refused.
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

// RunHost prints this for --help, and ParseCommandLine appends it to the unknown-argument error.
// Nothing ties the text to the parser, so an option added or changed below has to be edited here
// too. The 120 under --screenshot repeats kScreenshotFrames in HostRun.cpp.
std::string UsageText() {
    return "usage: orvane [--package DIR] [--data DIR] [--simulate DIR] [--ca-file FILE]\n"
           "              [--headless | --window | --screenshot FILE] [--frames N | --seconds S]\n"
           "              [--fast] [--input FILE] [--device NAME|WxH] [--log-level info|warning|error]\n"
           "              [--push-message TEXT] [--api[=luals|=templates]] [--help] [-- ARGS...]\n"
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
           "  --screenshot F   off-screen; writes frame 120 (or the last frame of --frames/--seconds,\n"
           "                   or the last frame drawn when the scripts quit earlier) to the PNG file F\n"
           "  --frames N, --seconds S   stop after N frames / S seconds of frames\n"
           "  --fast           headless and screenshot runs: frames as fast as they go, each one\n"
           "                   frame period of simulated time (timers and tweens run ahead of the\n"
           "                   clock; for tests and CI). Without it every run is paced to the\n"
           "                   device's frame rate, in real time, like a window.\n"
           "  --input FILE     timed pointer events for the run (lines \"<when> down|up|move X Y\",\n"
           "                   <when> a frame number or seconds such as 1.5s; X Y in screen pixels,\n"
           "                   origin bottom-left)\n"
           "  --device D       the device profile: a name or WxH; its platform names the content-\n"
           "                   server folder the update asks for, <updateUrl>/version/<Platform>/:\n"
           "                   Android (the default android-phone, android-tablet, offline-phone,\n"
           "                   android-notch, android-wide, WxH), iOS (iphone, iphone-x), none\n"
           "                   (desktop); publish with that --platform. A landscape WxH boots in\n"
           "                   portrait (width and height swapped) until the scripts switch\n"
           "                   the orientation\n"
           "  --push-message TEXT  once the scripts have started, hand TEXT to them as a received push\n"
           "                   message (FireBaseMgr.OnReceivedMessage -> GameMain.OnReceivedMessage)\n"
           "  --api[=luals|=templates]  print the script-visible types (or Lua annotation stubs, or\n"
           "                   the template reference: components, fields, types, defaults) and exit\n"
           "  -- ARGS...       everything after -- is left to the scripts: they read it, and the\n"
           "                   ORVANE_* environment variables, through Host.Orvane.LaunchArguments\n"
           "                   (the demo: -- --play N [--transport tcp|ws])\n"
           "\n"
           "Exit status: 0 when the scripts quit or the frame budget ends (or the status the scripts\n"
           "quit with, Host.Engine.Application.Quit(code)); 1 when the boot cannot go on (the line\n"
           "says why); 2 for bad usage; 3 when a headless update failed (the\n"
           "network-error dialog would wait for someone to confirm it); 4 when the scripts failed\n"
           "to start in a headless or screenshot run (an error in require of the main module or in\n"
           "GameMain.Start; a window keeps running and shows the error in the log viewer).\n";
}

// After false, `out` holds whatever was parsed before the bad argument, so only `error` is
// meaningful then. The loop starts at 1 because argv[0] is the program's name.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the word after the option and advances the loop's own `i`, captured by reference,
        // so the loop does not read that word again as an option. The word is taken whatever it
        // looks like: `--data --fast` names a folder "--fast". It fails only when the option is
        // the last argument.
        auto value = [&](const char* name, std::string& into) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--") {
            // Copies the rest unparsed and ends the loop, so script arguments may look like host
            // options. For `orvane --fast -- --play 3`, i is 2 and argc is 5, so argv[3] and
            // argv[4] are kept. A final "--" gives an empty list.
            out.scriptArgs.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so `--help --bogus` still fails as an unknown argument.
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
            // The mode changes only once the file name is in hand, so a missing value leaves
            // `display` as it was.
            if (!value("--screenshot", out.screenshotFile)) return false;
            out.display = DisplayMode::Screenshot;
        } else if (arg == "--frames") {
            if (!value("--frames", v)) return false;
            int n = 0;
            // Parsed into a local so that `out.frames` stays empty unless the value is good. Zero
            // is accepted and differs from not giving the option: the host then has a budget of 0
            // and steps no frame.
            if (!ParseInt(v, n) || n < 0) {
                error = "--frames needs a non-negative whole number, got '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (arg == "--seconds") {
            if (!value("--seconds", v)) return false;
            double s = 0;
            // Fractions are welcome: RunHost multiplies by the frame rate and rounds up, so 0.51
            // at 60 frames a second becomes 31 frames.
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds needs a non-negative number, got '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (arg == "--fast") {
            out.fast = true;
        } else if (arg == "--input") {
            if (!value("--input", out.inputFile)) return false;
        } else if (arg == "--device") {
            if (!value("--device", out.device)) return false;
        } else if (arg == "--push-message") {
            if (!value("--push-message", v)) return false;
            // Goes through `v` because the helper fills a plain string, while the field is
            // optional. An empty TEXT therefore still counts as a message to deliver.
            out.pushMessage = v;
        } else if (arg == "--log-level") {
            if (!value("--log-level", v)) return false;
            if (!Engine::ParseLogLevel(v, out.logLevel)) {
                error = "--log-level must be info, warning or error, got '" + v + "'";
                return false;
            }
        } else if (arg == "--api") {
            // Leaves `apiFormat` alone, so a bare --api after --api=luals keeps the luals format.
            out.api = true;
        } else if (arg.rfind("--api=", 0) == 0) {
            out.api = true;
            // Skips the six characters of "--api=". A bare "--api=" leaves an empty format, which
            // the test below refuses, although an empty format from plain --api means text.
            out.apiFormat = arg.substr(6);
            if (out.apiFormat != "luals" && out.apiFormat != "templates") {
                error = "--api accepts =luals or =templates, got '" + arg + "'";
                return false;
            }
        } else {
            // Stray words without dashes end up here too. Unlike the other messages, this one runs
            // over many lines because the usage text follows it.
            error = "unknown argument '" + arg + "'\n" + UsageText();
            return false;
        }
    }
    // Checked after the loop because the two options may come in either order. Presence is what
    // counts, so `--frames 0 --seconds 0` is refused as well.
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be combined";
        return false;
    }
    return true;
}

}  // namespace Orvane::App
