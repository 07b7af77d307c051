// orvane-pack: the content tool. Everything lives in the orvane_pack library.
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Orvane::Pack::RunTool(args, std::cout, std::cerr);
}
