// The orvane-pack command line: help, usage errors and exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tests/pack/PackTestSupport.h"
#include "tools/pack/CommandLine.h"

namespace PackTest {
namespace {

using ::testing::HasSubstr;

// Runs the command line in-process through Orvane::Pack::RunTool, passing argument vectors and no
// program name, and checks the exit status and the text sent to two string streams. Tool bundles
// those three results into one value, so a test can assert on them and print the error text when a
// status is wrong. The fixture makes a new source folder for each test; within the last test, the
// inspect calls read what the build call before them wrote.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = Orvane::Pack::RunTool(args, out, err);
    return {status, out.str(), err.str()};
}

class CommandLineTest : public PackFixture {};

TEST_F(CommandLineTest, HelpDocumentsEveryCommandAndOption) {
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"build", "package", "publish", "inspect", "--out", "--server", "--channel", "--platform",
                             "--description", "--version", "--previous", "--luac", "--no-luac", "--luac-program",
                             "--verbose", "keygen", "--sign", "contentPublicKey", "docs/content-format.md"})
        EXPECT_THAT(help.out, HasSubstr(word));
    // Asking for help after a command gives the same full text, not a page for that command.
    EXPECT_EQ(Tool({"publish", "--help"}).out, help.out);
}

TEST_F(CommandLineTest, ExitStatusTellsUsageFromFailure) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const std::string src = Src().string();
    // Status 2 means the arguments themselves are unusable, such as a missing --out or the
    // non-numeric channel "x". Status 1 means they parsed but the work failed, as with a source
    // folder that doesn't exist.
    const Case cases[] = {
        {{}, 2, "no command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"build", src}, 2, "--out"},
        {{"publish", src}, 2, "--server"},
        {{"build", src, "--out", Dir("o").string(), "--bogus"}, 2, "unknown option --bogus"},
        {{"publish", src, "--server", Dir("s").string(), "--channel", "x"}, 2, "--channel"},
        {{"build", Dir("missing").string(), "--out", Dir("o").string()}, 1, "orvane-pack: error: "},
        {{"inspect", src + "/pack.json"}, 1, "neither a bundle"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err));
    }
}

TEST_F(CommandLineTest, BuildThenInspectShowsAssetsAndDependencies) {
    const std::string out = Dir("out").string();
    // Passes one option as --name=value and the other as two arguments, so both spellings are
    // covered; 2.0 must win over the description's 1.0.0.
    const ToolRun build = Tool({"build", Src().string(), "--out=" + out, "--version", "2.0"});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_THAT(build.out, HasSubstr("version 2.0"));

    const ToolRun common = Tool({"inspect", out + "/common"});
    ASSERT_EQ(common.status, 0) << common.err;
    EXPECT_THAT(common.out, HasSubstr("bundle common"));
    EXPECT_THAT(common.out, HasSubstr("sprite"));
    EXPECT_THAT(common.out, HasSubstr("assets/common/sprites/coin.png  rect "));
    EXPECT_THAT(common.out, HasSubstr("sound"));

    const ToolRun manifest = Tool({"inspect", out + "/manifest", out + "/versions.csv"});
    ASSERT_EQ(manifest.status, 0) << manifest.err;
    // The description lists only spine under "depends" for ui/lobby; common comes from the lobby
    // template, whose icon refers to the star sprite in that bundle.
    EXPECT_THAT(manifest.out, HasSubstr("ui/lobby: common spine"));
    EXPECT_THAT(manifest.out, HasSubstr("version manifest 2.0"));
}

}  // namespace
}  // namespace PackTest
