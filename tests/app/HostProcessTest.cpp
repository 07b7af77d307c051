// The host as a script author runs it: real orvane processes on scripts from plain files
// (--simulate), headless or off-screen, checked by exit status, output and files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using E2e::ProcessResult;

// Quits the app from a script.
constexpr const char* kQuit = "Host.Orvane.UpdateManager.Instance:QuitApp()";

class HostProcessTest : public ::testing::Test {
protected:
    /// Writes the main module (Start/Lua/GameMain.lua) of the scripts folder.
    void MainModule(const std::string& lua) { E2e::WriteFile(temp_.path() / "lua/Start/Lua/GameMain.lua", lua); }
    /// Writes a script file below the scripts folder.
    void Script(const std::string& path, const std::string& lua) { E2e::WriteFile(temp_.path() / "lua" / path, lua); }
    fs::path File(const std::string& name) const { return temp_.path() / name; }

    /// Runs the host on the demo package with the scripts folder and `args`.
    ProcessResult Run(std::vector<std::string> args, std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::vector<std::string> argv{ORVANE_BIN, "--package", ORVANE_DEMO_PACKAGE, "--data", (temp_.path() / "data").string(),
                                      "--simulate", (temp_.path() / "lua").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        E2e::RunOptions options;
        options.limit = limit;
        return E2e::RunProcess(argv, temp_.path() / ("run" + std::to_string(runs_++) + ".txt"), options);
    }

    static std::string LastLine(const ProcessResult& r) {
        std::string text = r.output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }

private:
    E2e::TempDir temp_{"orvane-host"};
    int runs_ = 0;
};

// The scripts read the arguments after "--" and the ORVANE_* environment (nothing else of
// it), and end the host with the status they choose.
TEST_F(HostProcessTest, ScriptsReadTheirArgumentsAndEnvironmentAndChooseTheExitStatus) {
    ::setenv("ORVANE_TEST_VALUE", "tcp 127.0.0.1:9", 1);
    ::setenv("HOME_SECRET_FOR_TEST", "hidden", 1);
    MainModule(
        "GameMain = {}\n"
        "function GameMain.Start()\n"
        "  local L = Host.Orvane.LaunchArguments\n"
        "  print('args: ' .. table.concat(L.args, '|') .. ' (' .. #L.args .. ')')\n"
        "  print('env: ' .. tostring(L.GetEnvironment('ORVANE_TEST_VALUE')))\n"
        "  print('other: ' .. tostring(L.GetEnvironment('HOME_SECRET_FOR_TEST')))\n"
        "  print('unset: ' .. tostring(L.GetEnvironment('ORVANE_NOT_SET_ANYWHERE')))\n"
        "  Host.Engine.Application.Quit(tonumber(L.args[#L.args]))\n"
        "end\n");
    const ProcessResult r = Run({"--headless", "--fast", "--", "--play", "two words", "7"});
    ::unsetenv("ORVANE_TEST_VALUE");
    ::unsetenv("HOME_SECRET_FOR_TEST");
    EXPECT_EQ(r.exitCode, 7) << r.Describe();
    EXPECT_TRUE(r.Has("args: --play|two words|7 (3)")) << r.Describe();
    EXPECT_TRUE(r.Has("env: tcp 127.0.0.1:9")) << r.Describe();
    EXPECT_TRUE(r.Has("other: nil")) << r.Describe();
    EXPECT_TRUE(r.Has("unset: nil")) << r.Describe();

    const ProcessResult none = Run({"--headless", "--fast", "--", "0"});
    EXPECT_EQ(none.exitCode, 0) << none.Describe();
    EXPECT_TRUE(none.Has("args: 0 (1)")) << none.Describe();
}

// A headless run keeps the device's pace: the scripts' timers see real time pass.
TEST_F(HostProcessTest, HeadlessRunsArePacedUnlessFast) {
    MainModule(std::string("GameMain = {}\nfunction GameMain.Start()\n"
                           "  Host.LuaTimer.Add(1500, 0, function() ") + kQuit + " return false end)\nend\n");
    const ProcessResult paced = Run({"--headless"});
    ASSERT_EQ(paced.exitCode, 0) << paced.Describe();
    EXPECT_GE(paced.elapsed.count(), 1.4) << "the timer's 1.5 s passed in " << paced.elapsed.count() << " s";

    const ProcessResult fast = Run({"--headless", "--fast"});
    ASSERT_EQ(fast.exitCode, 0) << fast.Describe();
    EXPECT_TRUE(fast.Has("(--fast: simulated time)")) << fast.Describe();
}

// A data folder that cannot be made says why, not only that it is missing (another user's
// folder reads "Permission denied"; here a file stands where the folder should be).
TEST_F(HostProcessTest, AnUnusableDataFolderStopsWithTheSystemsReason) {
    MainModule("GameMain = {}\nfunction GameMain.Start() end\n");
    E2e::WriteFile(File("data"), "a file, not a folder");
    const ProcessResult r = Run({"--headless", "--fast", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_TRUE(r.Has("data folder cannot be used: " + File("data").string() + ": ")) << r.Describe();
}

// A budget too small for the boot says that the scripts never ran.
TEST_F(HostProcessTest, BudgetThatEndsBeforeTheScriptsSaysSo) {
    MainModule("GameMain = {}\nfunction GameMain.Start() Host.Engine.Debug.Log('GameMain.Start ran') end\n");
    const ProcessResult r = Run({"--headless", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_FALSE(r.Has("GameMain.Start ran"));
    EXPECT_NE(LastLine(r).find("the frame budget ended before the scripts started"), std::string::npos)
        << r.Describe();
}

// Scripts that fail to start end a headless run with status 4, with and without a budget.
TEST_F(HostProcessTest, ScriptsThatFailToStartExitFour) {
    const struct {
        const char* what;
        std::string script;
        std::string logged;
    } cases[] = {
        {"error in the main module", "error('boom at load')\n", "boom at load"},
        {"syntax error", "GameMain = {\nfunction GameMain.Start() end\n", "GameMain.lua:2"},
        {"error in GameMain.Start", "GameMain = {}\nfunction GameMain.Start() error('boom at start') end\n",
         "boom at start"},
        {"no GameMain.Start", "GameMain = {}\n", "GameMain.Start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainModule(c.script);
        for (const std::vector<std::string>& budget : {std::vector<std::string>{}, {"--frames", "600"}}) {
            // Paced: an unpaced budget can run out before a loaded machine has started the scripts.
            std::vector<std::string> args{"--headless"};
            args.insert(args.end(), budget.begin(), budget.end());
            const ProcessResult r = Run(args, std::chrono::seconds(30));
            EXPECT_EQ(r.exitCode, 4) << r.Describe();
            EXPECT_TRUE(r.Has(c.logged)) << r.Describe();
            EXPECT_NE(LastLine(r).find("the scripts failed to start"), std::string::npos) << r.Describe();
        }
    }
}

// A window has someone to read the error: it keeps running (and shows its log viewer).
TEST_F(HostProcessTest, AWindowKeepsRunningWhenTheScriptsFailToStart) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    MainModule("GameMain = {}\nfunction GameMain.Start() error('boom at start') end\n");
    const ProcessResult r = Run({"--window", "--frames", "90"});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_TRUE(r.Has("script error in GameMain.Start: ")) << r.Describe();
    EXPECT_TRUE(r.Has("ran 90 frames in a window")) << r.Describe();
}

// Scripts that quit before the screenshot's frame leave the last frame drawn as the picture.
TEST_F(HostProcessTest, ScreenshotOfScriptsThatQuitEarlyIsTheLastFrame) {
    MainModule(std::string("GameMain = {}\nfunction GameMain.Start() ") + kQuit + " end\n");
    const fs::path png = File("shot.png");
    const ProcessResult r = Run({"--screenshot", png.string(), "--device", "120x200", "--frames", "100000"});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    ASSERT_TRUE(fs::exists(png)) << r.Describe();
    EXPECT_EQ(E2e::ReadFile(png).substr(1, 3), "PNG");
}

// The template reference comes from the registry: every component by its template name, with
// the fields a template may set, their types and a fresh component's values.
TEST_F(HostProcessTest, TemplateReferenceListsComponentsFieldsAndDefaults) {
    const ProcessResult r = E2e::RunProcess({ORVANE_BIN, "--api=templates", "--log-level", "error"}, File("templates.md"));
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    for (const char* expected : {"\n## Button\n\n`Host.Engine.UI.Button`, a `Host.Engine.UI.Selectable`",
                                 "| `interactable` | bool | `true` |", "\n## Image\n", "| `raycastTarget` | bool | `true` |",
                                 "\n## RectTransform\n", "| `anchorMin` | Host.Engine.Vector2 | `[0.5, 0.5]` |",
                                 "| `alignment` | Host.Engine.TextAnchor | `\"UpperLeft\"` |"})
        EXPECT_TRUE(r.Has(expected)) << expected << "\n" << r.output.substr(0, 3000);
    EXPECT_FALSE(r.Has("| `name` |")) << "the object's name is the template's own";
    // The copy in docs/ is the build's output of the same command.
    const fs::path docs = fs::path(__FILE__).parent_path() / ".." / ".." / "docs" / "templates.md";
    EXPECT_EQ(E2e::ReadFile(docs), r.output);
}

// ---- the script author's guide ----------------------------------------------------------------

struct GuideRun {
    std::map<std::string, std::string> files;  // script path -> source
    std::optional<std::string> input;           // the --input file that follows, if any
};

// The guide's runnable examples: code blocks whose first line names a script file
// ("-- Start/Lua/GameMain.lua"). Each main module is a run with the files named so far; an
// input block ("# --input") right after belongs to it.
std::vector<GuideRun> GuideRuns(const std::string& markdown) {
    std::vector<GuideRun> runs;
    std::map<std::string, std::string> files;
    std::istringstream in(markdown);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) != 0 || line == "```") continue;
        std::string body;
        std::string first;
        std::getline(in, first);
        for (std::string l; std::getline(in, l) && l != "```";) body += l + "\n";
        if (line == "```lua" && first.rfind("-- ", 0) == 0 && first.size() > 7 &&
            first.compare(first.size() - 4, 4, ".lua") == 0) {
            const std::string path = first.substr(3);
            files[path] = first + "\n" + body;
            if (path == "Start/Lua/GameMain.lua") runs.push_back({files, std::nullopt});
        } else if (line == "```text" && first == "# --input" && !runs.empty()) {
            runs.back().input = body;
        }
    }
    return runs;
}

// The guide's examples run as written: they start, quit by themselves and raise nothing;
// the one with input is clicked through it.
TEST_F(HostProcessTest, TheGuidesExamplesRun) {
    const fs::path guide = fs::path(__FILE__).parent_path() / ".." / ".." / "docs" / "scripting.md";
    const std::vector<GuideRun> runs = GuideRuns(E2e::ReadFile(guide));
    ASSERT_GE(runs.size(), 3u) << "the guide's examples were not found in " << guide;
    bool clicked = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("example " + std::to_string(i + 1));
        for (const auto& [path, source] : runs[i].files) Script(path, source);
        std::vector<std::string> args{"--headless"};
        if (runs[i].input) {
            E2e::WriteFile(File("input.txt"), *runs[i].input);
            args.insert(args.end(), {"--input", File("input.txt").string()});  // paced: the clicks come in real time
        } else {
            args.push_back("--fast");
        }
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_FALSE(r.Has("script error in")) << r.Describe();
        if (runs[i].input) {
            EXPECT_TRUE(r.Has("clicked 1")) << r.Describe();
            EXPECT_TRUE(r.Has("tostring: PlayButton (Host.Engine.UI.Button)")) << r.Describe();
            clicked = true;
        }
    }
    EXPECT_TRUE(clicked) << "no example is clicked through --input";
}

}  // namespace
