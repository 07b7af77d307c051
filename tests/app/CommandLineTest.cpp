// The host's command line: what each option sets, and the one-line errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/DeviceProfile.h"

namespace {

using Orvane::App::CommandLine;
using Orvane::App::DisplayMode;

// Builds an argument vector as main would receive it, with a program name in slot 0, so tests list
// only options. The list is taken by value because the parser wants mutable char pointers.
bool Parse(std::vector<std::string> args, CommandLine& out, std::string& error) {
    args.insert(args.begin(), "orvane");
    // These pointers refer to strings inside args, so the program name has to be inserted first; a
    // later insert could move the strings and leave the pointers dangling. No null entry ends the
    // array, so the count bounds it.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return Orvane::App::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(HostCommandLineTest, OptionsReachTheirFields) {
    CommandLine c;
    std::string error;
    ASSERT_TRUE(Parse({"--package", "pkg", "--data", "data", "--simulate", "scripts", "--headless", "--seconds", "2.5",
                       "--device", "720x1280", "--log-level", "warning"},
                      c, error))
        << error;
    EXPECT_EQ(c.packageFolder, "pkg");
    EXPECT_EQ(c.dataFolder, "data");
    EXPECT_EQ(c.simulateFolder, "scripts");
    EXPECT_EQ(c.display, DisplayMode::Headless);
    EXPECT_EQ(c.seconds, 2.5);
    EXPECT_EQ(c.device, "720x1280");
    EXPECT_EQ(c.logLevel, Engine::LogLevel::Warning);

    // A second object is needed because --headless and --screenshot both set the display, and
    // --frames cannot be combined with --seconds.
    CommandLine s;
    ASSERT_TRUE(Parse({"--screenshot", "out.png", "--frames", "30", "--api=luals", "--fast", "--input", "clicks.txt"}, s,
                      error))
        << error;
    EXPECT_TRUE(s.fast);
    EXPECT_EQ(s.inputFile, "clicks.txt");
    // The first command line had no --fast, so this pins the default.
    EXPECT_FALSE(c.fast);
    EXPECT_EQ(s.display, DisplayMode::Screenshot);
    EXPECT_EQ(s.screenshotFile, "out.png");
    EXPECT_EQ(s.frames, 30);
    EXPECT_TRUE(s.api);
    EXPECT_EQ(s.apiFormat, "luals");
}

// Everything after "--" is the scripts', even what looks like the host's own options.
TEST(HostCommandLineTest, ArgumentsAfterTheSeparatorAreLeftToTheScripts) {
    CommandLine c;
    std::string error;
    // Only the first "--" separates; the last one is kept as a script argument. Were "--frames x"
    // read by the host, x would fail as a number.
    ASSERT_TRUE(Parse({"--headless", "--", "--play", "3", "--frames", "x", "--"}, c, error)) << error;
    EXPECT_EQ(c.display, DisplayMode::Headless);
    EXPECT_FALSE(c.frames);
    EXPECT_EQ(c.scriptArgs, (std::vector<std::string>{"--play", "3", "--frames", "x", "--"}));

    CommandLine none;
    ASSERT_TRUE(Parse({"--fast", "--"}, none, error)) << error;
    EXPECT_TRUE(none.scriptArgs.empty());
}

TEST(HostCommandLineTest, BadArgumentsAreNamed) {
    const struct {
        std::vector<std::string> args;
        std::string error;  // the start of the message
    } cases[] = {
        {{"--simulate"}, "--simulate needs a value"},
        {{"--frames", "-1"}, "--frames needs a non-negative whole number, got '-1'"},
        {{"--seconds", "soon"}, "--seconds needs a non-negative number, got 'soon'"},
        {{"--frames", "1", "--seconds", "1"}, "--frames and --seconds cannot be combined"},
        {{"--log-level", "loud"}, "--log-level must be info, warning or error, got 'loud'"},
        {{"--api=xml"}, "--api accepts =luals or =templates, got '--api=xml'"},
        {{"--quick"}, "unknown argument '--quick'"},
        {{"--input"}, "--input needs a value"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case keep an earlier message from satisfying a later check.
        CommandLine out;
        std::string error;
        EXPECT_FALSE(Parse(c.args, out, error)) << c.error;
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may continue after the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(HostCommandLineTest, TheHelpNamesEveryDeviceProfile) {
    const std::string usage = Orvane::App::UsageText();
    for (const std::string& name : Engine::DeviceProfile::PresetNames()) {
        // The delimiters stop a name from passing merely as part of a longer one: "pad" is found
        // in " pad," but not in " ipad,".
        bool listed = false;  // as a whole word of a list: "(name," " name)" ...
        for (const char* before : {" ", "("})
            for (const char* after : {",", ")"})
                listed = listed || usage.find(before + name + after) != std::string::npos;
        EXPECT_TRUE(listed) << name << " is missing from --help";
    }
}

}  // namespace
