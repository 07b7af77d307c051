// orvane-demo-server: the demo game's server. Prints "listening tcp PORT ws PORT" once
// both ports listen, serves until SIGINT or SIGTERM, then exits 0.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "tools/demo-server/Server.h"

namespace {

constexpr const char* kUsage =
    "usage: orvane-demo-server [--port N] [--ws-port N] [--seed N] [--host ADDR]\n"
    "  --port N     TCP port of the frame stream (0, the default: a free port)\n"
    "  --ws-port N  WebSocket port, one frame per binary message (0, the default: a free port)\n"
    "  --seed N     seed of the results (default 1): the same seed gives the same rounds\n"
    "  --host ADDR  address to listen on (default 127.0.0.1)\n"
    "Prints \"listening tcp PORT ws PORT\" when ready; stops on SIGINT or SIGTERM.\n";

// Accepts text only if all of it is a number that fits the type. from_chars skips no spaces and
// takes no plus sign, and for these unsigned types no minus. For a port, "80x" fails because ptr
// stops before the end, and "65536" because it is out of range.
template <class Number>
std::optional<Number> ParseNumber(const char* text) {
    Number value{};
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text) return std::nullopt;
    return value;
}

}  // namespace

// Options come in pairs of name and value, and a repeated one overrides the earlier. Exit code 2
// means a bad command line, 1 a failure to start or serve.
int main(int argc, char** argv) {
    DemoServer::Server::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Checks both the name and the presence of a value, so the ++i below stays inside argv.
        if (i + 1 >= argc || (arg != "--port" && arg != "--ws-port" && arg != "--seed" && arg != "--host")) {
            std::cerr << "orvane-demo-server: unknown or incomplete option " << arg << "\n" << kUsage;
            return 2;
        }
        const char* value = argv[++i];
        if (arg == "--host") {
            // Not checked here: an address that does not parse makes the Server constructor throw,
            // which ends in exit code 1.
            options.host = value;
        } else if (arg == "--seed") {
            const auto seed = ParseNumber<std::uint64_t>(value);
            if (!seed) {
                std::cerr << "orvane-demo-server: --seed takes a number from 0 to "
                          << std::numeric_limits<std::uint64_t>::max() << ", not " << value << "\n";
                return 2;
            }
            options.seed = *seed;
        } else {
            const auto port = ParseNumber<std::uint16_t>(value);
            if (!port) {
                std::cerr << "orvane-demo-server: " << arg << " takes a port from 0 to 65535, not " << value << "\n";
                return 2;
            }
            (arg == "--port" ? options.tcpPort : options.wsPort) = *port;
        }
    }
    try {
        DemoServer::Server server(options);
        // The constructor has already bound both ports, so these are the real numbers even when 0
        // was asked for. std::endl flushes, so a program reading this through a pipe sees the line
        // at once.
        std::cout << "listening tcp " << server.TcpPort() << " ws " << server.WsPort() << std::endl;
        server.RunUntilSignal();
        std::cout << "stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "orvane-demo-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
