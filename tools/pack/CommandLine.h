#pragma once
// The command line of orvane-pack: parsing, the help text, and running a command.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Orvane::Pack {

struct CommandLine {
    std::string command;                 ///< build, package, publish, keygen, inspect or help
    std::vector<std::string> arguments;  ///< positional arguments after the command
    std::string description;             ///< --description
    std::string out;                     ///< --out
    std::string previous;                ///< --previous
    std::optional<std::string> version;  ///< --version
    std::optional<bool> luac;            ///< --luac / --no-luac
    std::string luacProgram = "luac5.4"; ///< --luac-program
    std::string server;                  ///< --server
    std::string platform;                ///< --platform
    std::optional<int> channel;          ///< --channel
    std::string sign;                    ///< --sign (publish): the private key file
    bool verbose = false;                ///< --verbose
    bool help = false;                   ///< -h / --help
};

/// Parses the arguments after the program name; raises std::invalid_argument with a
/// one-line reason for bad usage.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The full help text: every command and option.
std::string HelpText();

/// Runs the tool: writes results to `out` and problems to `err`. Returns the exit status:
/// 0 on success, 1 when the command failed, 2 for bad usage.
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Orvane::Pack
