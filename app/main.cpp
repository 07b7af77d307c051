// orvane: the host executable.
#include "app/CommandLine.h"
#include "app/HostRun.h"

int main(int argc, char** argv) {
    Orvane::App::CommandLine options;
    std::string error;
    if (!Orvane::App::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "orvane: %s\n", error.c_str());
        // Status 2 marks bad usage. Help is not an error: RunHost prints it and returns 0.
        return 2;
    }
    return Orvane::App::RunHost(options);
}
