#pragma once
// What the scripts may read of how the host was started, as Host.Orvane.LaunchArguments:
//
//   local args = Host.Orvane.LaunchArguments.args            -- {"--play", "3"} for
//                                                            --   orvane --headless -- --play 3
//   local tcp = Host.Orvane.LaunchArguments.GetEnvironment("ORVANE_DEMO_SERVER_TCP")  -- or nil
//
// `args` is everything after "--" on the host's command line, as given. GetEnvironment
// answers only variables whose names begin with "ORVANE_" (nil for others, and for unset
// ones): the environment may hold a user's credentials, and the scripts come from a content
// server. Both are values for the scripts to read; the host itself does nothing with them.
// The host sets the arguments once, before the scripts start.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::App {

class LaunchArguments {
public:
    /// The prefix of the environment variables scripts may read.
    static constexpr std::string_view kEnvironmentPrefix = "ORVANE_";

    static void Set(std::vector<std::string> args);
    static const std::vector<std::string>& args();
    /// The variable's value when its name has the prefix and it is set.
    static std::optional<std::string> GetEnvironment(const std::string& name);
};

void RegisterLaunchTypes();

}  // namespace Orvane::App
