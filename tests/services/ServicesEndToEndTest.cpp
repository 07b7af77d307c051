// The services in the real host: an orvane process whose config.txt names an attribution
// token and whose package ships the event-name file; the scripts' reports land in the data
// folder's analytics.jsonl, and --push-message reaches GameMain.OnReceivedMessage.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eSupport.h"

namespace {

namespace fs = std::filesystem;

// Serves as both the configured value and the stem of the event-name file, which must agree. It is
// longer than the four characters that masking keeps, so a search of the output for the whole
// token is meaningful.
constexpr const char* kToken = "e2eAdjTok42";

// Reports once the event names are read, keeps the pushed text, quits when both are done.
constexpr const char* kEndToEndMain = R"lua(
GameMain = {}
local reported, pushed = false, false
local function QuitWhenDone()
  if reported and pushed then Host.Orvane.UpdateManager.Instance:QuitApp() end
end
function GameMain.Start()
  Host.LuaTimer.Add(20, 20, function()
    local adjust = Host.Orvane.ADJustMgr.Instance
    if adjust.eventNameToToken["level_up"] == nil then return true end
    adjust:AddEvent("level_up")
    adjust:AddDeposit("deposit", 4.5, "BRL")
    adjust:AddEvent("not_in_the_file")
    reported = true
    QuitWhenDone()
    return false
  end)
end
function GameMain.OnReceivedMessage(text)
  Host.GameUtility.SafeWriteAllText(Host.Engine.Application.persistentDataPath .. "/pushed.txt", text)
  pushed = true
  QuitWhenDone()
end
)lua";

TEST(ServicesEndToEndTest, ReportsLandInAnalyticsAndPushMessagesReachTheScripts) {
    E2e::TempDir temp{"orvane-services-e2e"};
    const fs::path package = temp.path() / "package";
    const fs::path data = temp.path() / "data";
    // The process runs on a copy, because the configuration is rewritten below and the demo
    // package must stay as it was.
    fs::copy(ORVANE_DEMO_PACKAGE, package, fs::copy_options::recursive);
    // The demo's configuration with the attribution token and the debug-log switch.
    rapidjson::Document config;
    config.Parse(E2e::ReadFile(package / "config.txt").c_str());
    ASSERT_TRUE(config.IsObject());
    auto& alloc = config.GetAllocator();
    // AddMember does not look for an existing name, so without the removal a demo file that has
    // openLog would end up with two, and a lookup could find the old value. Removing an absent
    // member is harmless.
    config.RemoveMember("openLog");
    config.AddMember("openLog", true, alloc);
    // StringRef stores the pointer without copying the text, which is fine here because kToken is
    // a constant that outlives the document.
    config.AddMember("adJustToken", rapidjson::StringRef(kToken), alloc);
    config.AddMember("isAdJustSandBox", true, alloc);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    config.Accept(writer);
    E2e::WriteFile(package / "config.txt", buffer.GetString());
    // One line ends in CR LF and the last has no line end, so the reader must strip the CR and
    // still take the final entry.
    E2e::WriteFile(package / "adjust" / (std::string(kToken) + ".txt"), "level_up:abc123\r\ndeposit:def456");
    E2e::WriteFile(temp.path() / "lua/Start/Lua/GameMain.lua", kEndToEndMain);

    // Quotes, backslashes and a line break have to survive the command line, the call into the
    // script and the file it writes.
    const std::string message = "Bonus \"x2\" at C:\\tables\\7\nsecond line";
    E2e::RunOptions options;
    // The script quits only after both the reports and the push are done; the limit bounds a run
    // in which one of them never comes.
    options.limit = std::chrono::seconds(120);
    const E2e::ProcessResult r =
        E2e::RunProcess({ORVANE_BIN, "--package", package.string(), "--data", data.string(), "--simulate",
                         (temp.path() / "lua").string(), "--headless", "--fast", "--push-message", message},
                        temp.path() / "run.txt", options);
    // Fatal, because the files read below are complete only after a normal exit.
    ASSERT_EQ(r.exitCode, 0) << r.Describe();

    EXPECT_EQ(E2e::ReadFile(data / "pushed.txt"), message);
    EXPECT_TRUE(r.Has("上报事件 eventName = level_up eventToken = abc123")) << r.Describe();
    EXPECT_TRUE(r.Has("Error 未找到 上报事件 eventName = not_in_the_file")) << r.Describe();
    EXPECT_FALSE(r.Has(kToken)) << "the app token is logged masked";
    EXPECT_FALSE(r.Has("no attribution service is available")) << r.Describe();

    std::vector<rapidjson::Document> lines;
    std::istringstream in(E2e::ReadFile(data / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        // The file holds one JSON object per line, so each line is parsed as its own document.
        lines.emplace_back().Parse(line.c_str());
        ASSERT_TRUE(lines.back().IsObject()) << line;
    }
    // One session line plus level_up and deposit. The event missing from the names file leaves an
    // error in the log but no record here, so a fourth line would mean that it was reported.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0]["type"].GetString(), "session");
    // The first four characters of e2eAdjTok42 and the mask sign: the analytics file gets the
    // masked form too.
    EXPECT_STREQ(lines[0]["appToken"].GetString(), "e2eA…");
    EXPECT_STREQ(lines[0]["environment"].GetString(), "sandbox");
    EXPECT_STREQ(lines[1]["event"].GetString(), "level_up");
    EXPECT_STREQ(lines[1]["token"].GetString(), "abc123");
    EXPECT_STREQ(lines[2]["token"].GetString(), "def456");
    EXPECT_DOUBLE_EQ(lines[2]["revenue"].GetDouble(), 4.5);
    EXPECT_STREQ(lines[2]["currency"].GetString(), "BRL");
}

}  // namespace
