// The attribution services: the event-name file's rules, reports through a recording
// client, the desktop client's analytics.jsonl, and the start from config.txt.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ServicesFixture.h"
#include "boot/BootScene.h"
#include "engine/core/Log.h"
#include "services/ADJustMgr.h"
#include "services/AdjustEventFile.h"
#include "services/AppsFlyerMgr.h"
#include "services/AttributionStart.h"
#include "services/DesktopClients.h"
#include "services/RecordingClients.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Orvane::ADJustMgr;
using Orvane::AdjustEventFile;
using Orvane::AppsFlyerMgr;
using Orvane::RecordingAttribution;
using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(AdjustEventFileTest, EntriesSeparatorsAndErrorStops) {
    const struct {
        const char* what;
        std::string text;
        Entries entries;
        const char* error;  // part of the error, "" when none
    } cases[] = {
        {"CR LF between, none at the end", "name1:tok1\r\nname2:tok2", {{"name1", "tok1"}, {"name2", "tok2"}}, ""},
        {"a final CR LF leaves an empty entry", "name1:tok1\r\nname2:tok2\r\n", {{"name1", "tok1"}, {"name2", "tok2"}},
         "entry 3 \"\" has no ':'"},
        {"'|' separates too", "a:1|b:2", {{"a", "1"}, {"b", "2"}}, ""},
        {"further fields are ignored", "a:b:c", {{"a", "b"}}, ""},
        {"a lone LF stays in the entry", "a:1\nb:2", {{"a", "1\nb"}}, ""},
        {"no trimming", " a : 1 ", {{" a ", " 1 "}}, ""},
        {"an entry without ':' ends the reading", "a:1|oops|c:3", {{"a", "1"}}, "entry 2 \"oops\" has no ':'"},
        {"a repeated name ends the reading", "a:1|b:2|a:3|c:4", {{"a", "1"}, {"b", "2"}},
         "entry 3 \"a:3\" repeats the event name \"a\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AdjustEventFile file = AdjustEventFile::Parse(c.text);
        EXPECT_EQ(file.entries, c.entries);
        if (*c.error) EXPECT_NE(file.error.find(c.error), std::string::npos) << file.error;
        else EXPECT_EQ(file.error, "");
    }
}

class AttributionTest : public ServicesTest::ServicesFixture {
protected:
    static constexpr const char* kToken = "appTok3n9x";

    /// ADJustMgr reporting to a recording client.
    RecordingAttribution& Recorded(ADJustMgr& manager) {
        auto client = std::make_unique<RecordingAttribution>();
        RecordingAttribution& recorded = *client;
        manager.SetClient(std::move(client));
        return recorded;
    }
    void EventFile(const std::string& text) { ServicesTest::Put(package() / "adjust" / (std::string(kToken) + ".txt"), text); }
    bool Loaded(ADJustMgr& m, std::size_t names) {
        return StepUntil([&] { return m.eventNameToToken.size() == names; });
    }
};

TEST_F(AttributionTest, AdjustReportsKnownNamesAndDropsTheRest) {
    EventFile("level_up:tok1\r\nbuy:tok2|gift:tok3");
    OpenLog(true);
    ADJustMgr& m = *ADJustMgr::Instance();
    RecordingAttribution& recorded = Recorded(m);
    ScopedLogCapture cap;
    m.AddEvent("level_up");  // before the file has been read: unknown, and no token yet
    m.Launch(kToken, true);
    ASSERT_TRUE(Loaded(m, 3));
    m.AddEvent("level_up");
    m.AddEvent("nope");
    m.AddDeposit("buy", 9.99, "USD");
    m.AddDeposit("nope", 1, "USD");
    m.AddEventWithParameter("gift", "room", "7");
    m.AddEventWithParameter("nope", "room", "7");

    ASSERT_EQ(recorded.sessions.size(), 1u);
    EXPECT_EQ(recorded.sessions[0].appToken, kToken);
    EXPECT_TRUE(recorded.sessions[0].sandbox);
    EXPECT_EQ(recorded.sessions[0].urlStrategy, "india");
    ASSERT_EQ(recorded.events.size(), 3u);
    EXPECT_EQ(recorded.events[0].token, "tok1");
    EXPECT_EQ(recorded.events[1].token, "tok2");
    EXPECT_EQ(recorded.events[1].revenue, 9.99);
    EXPECT_EQ(recorded.events[1].currency, "USD");
    EXPECT_EQ(recorded.events[2].parameters, (std::map<std::string, std::string>{{"room", "7"}}));

    EXPECT_TRUE(cap.Contains("上报事件 eventName = level_up eventToken = tok1"));
    EXPECT_TRUE(cap.Contains("上报事件 eventName = buy eventToken = tok2 amount = 9.99currency = USD"));
    EXPECT_EQ(cap.Count(LogLevel::Info, "Error 未找到 上报事件 eventName = nope"), 2u) << "AddEvent and AddDeposit";
    EXPECT_EQ(cap.Count(LogLevel::Info, "Error 未找到 上报事件 eventName = level_up"), 0u)
        << "before Launch no app token is set";
    EXPECT_TRUE(cap.Contains("adjust -------------- key = gift  value = tok3"));
    // The app token is shown masked, also in the file location.
    EXPECT_TRUE(cap.Contains("adjust filePaht = " + package().string() + "/adjust/appT….txt"));
    for (const auto& line : cap.Sink().Entries()) EXPECT_EQ(line.message.find(kToken), std::string::npos) << line.message;
}

TEST_F(AttributionTest, AdjustFileProblemsLeaveWhatWasRead) {
    const struct {
        const char* what;
        std::optional<std::string> file;  // none: no file
        std::size_t names;
        const char* logged;
        LogLevel level;
    } cases[] = {
        {"missing", std::nullopt, 0, "adjust config == null", LogLevel::Warning},
        {"empty", "", 0, "adjust config == null", LogLevel::Warning},
        {"final line break", "a:1\r\nb:2\r\n", 2, "has no ':'; the entries after it are not read", LogLevel::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(package() / "adjust");
        if (c.file) EventFile(*c.file);
        ADJustMgr& m = *ADJustMgr::Instance();
        RecordingAttribution& recorded = Recorded(m);
        ScopedLogCapture cap;
        m.StartTask(m.LoadConfig(kToken));
        ASSERT_TRUE(StepUntil([&] { return cap.Count(c.level, c.logged) == 1; }));
        EXPECT_EQ(m.eventNameToToken.size(), c.names);
        m.AddEvent("b");
        EXPECT_EQ(recorded.events.size(), c.names == 2 ? 1u : 0u);
        m.DestroySelf();
    }
}

TEST_F(AttributionTest, AdjustRefusesATokenThatIsNotAFileName) {
    ServicesTest::Put(temp.path() / "secret.txt", "a:1");
    ADJustMgr& m = *ADJustMgr::Instance();
    Recorded(m);
    ScopedLogCapture cap;
    m.StartTask(m.LoadConfig("../../secret"));
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(m.eventNameToToken.empty());
    EXPECT_EQ(cap.Count(LogLevel::Error, "adjust app token ../.… is not a plain file name"), 1u);
}

TEST_F(AttributionTest, EachServiceStartsOncePerRun) {
    EventFile("a:1");
    ADJustMgr& adjust = *ADJustMgr::Instance();
    RecordingAttribution& adjustRecord = Recorded(adjust);
    AppsFlyerMgr& flyer = *AppsFlyerMgr::Instance();
    auto client = std::make_unique<RecordingAttribution>();
    RecordingAttribution& flyerRecord = *client;
    flyer.SetClient(std::move(client));
    for (int run = 0; run < 2; ++run) {
        adjust.Launch(kToken, false);
        flyer.Launch("flyerKey123");
    }
    ASSERT_TRUE(Loaded(adjust, 1));
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(adjustRecord.sessions.size(), 1u);
    EXPECT_EQ(flyerRecord.sessions.size(), 1u);
    EXPECT_EQ(adjust.eventNameToToken.size(), 1u) << "a second reading would have repeated the name";
}

TEST_F(AttributionTest, AppsFlyerReportsOnlyAfterLaunch) {
    OpenLog(true);
    AppsFlyerMgr& m = *AppsFlyerMgr::Instance();
    auto client = std::make_unique<RecordingAttribution>();
    RecordingAttribution& recorded = *client;
    m.SetClient(std::move(client));
    ScopedLogCapture cap;
    m.AddEvent("purchase", "amount", "5");
    EXPECT_TRUE(recorded.events.empty());
    EXPECT_FALSE(cap.Contains("appsFlyer eventName"));
    m.Launch("flyerKey123");
    m.AddEvent("purchase", "amount", "5");
    ASSERT_EQ(recorded.events.size(), 1u);
    EXPECT_EQ(recorded.events[0].name, "purchase");
    EXPECT_EQ(recorded.events[0].parameters, (std::map<std::string, std::string>{{"amount", "5"}}));
    EXPECT_EQ(recorded.sessions.at(0).appId, AppsFlyerMgr::kAppIdentifier);
    EXPECT_TRUE(cap.Contains("appsFlyer eventName = purchase  key = amount  value = 5"));
    EXPECT_FALSE(cap.Contains("flyerKey123"));
}

// The desktop client: one JSON line per session start and per event, the app token masked.
TEST_F(AttributionTest, DesktopClientAppendsJsonLines) {
    EventFile("level_up:tok1|buy:tok2|gift:tok3");
    ADJustMgr& adjust = *ADJustMgr::Instance();
    adjust.Launch(kToken, true);
    ASSERT_TRUE(Loaded(adjust, 3));
    adjust.AddEvent("level_up");
    adjust.AddDeposit("buy", 9.99, "BRL");
    adjust.AddDeposit("buy", std::numeric_limits<double>::quiet_NaN(), "BRL");
    adjust.AddEventWithParameter("gift", "say", "a \"quoted\"\nline");
    AppsFlyerMgr::Instance()->Launch("flyerKey123");
    AppsFlyerMgr::Instance()->AddEvent("purchase", "k", "v");

    const std::string text = ServicesTest::Slurp(data() / Orvane::kAnalyticsFileName);
    EXPECT_EQ(text.find(kToken), std::string::npos);
    EXPECT_EQ(text.find("flyerKey123"), std::string::npos);
    std::vector<rapidjson::Document> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.emplace_back().Parse(line.c_str());
        ASSERT_FALSE(lines.back().HasParseError()) << line;
    }
    ASSERT_EQ(lines.size(), 7u) << text;
    auto str = [](const rapidjson::Value& v, const char* key) { return std::string(v[key].GetString()); };
    EXPECT_EQ(str(lines[0], "service"), "adjust");
    EXPECT_EQ(str(lines[0], "type"), "session");
    EXPECT_EQ(str(lines[0], "appToken"), "appT…");
    EXPECT_EQ(str(lines[0], "environment"), "sandbox");
    EXPECT_EQ(str(lines[1], "event"), "level_up");
    EXPECT_EQ(str(lines[1], "token"), "tok1");
    EXPECT_DOUBLE_EQ(lines[2]["revenue"].GetDouble(), 9.99);
    EXPECT_EQ(str(lines[2], "currency"), "BRL");
    EXPECT_TRUE(lines[3]["revenue"].IsNull()) << "a non-finite amount";
    EXPECT_EQ(str(lines[4]["parameters"], "say"), "a \"quoted\"\nline");
    EXPECT_EQ(str(lines[5], "service"), "appsflyer");
    EXPECT_EQ(str(lines[5], "appToken"), "flye…");
    EXPECT_EQ(str(lines[6]["parameters"], "k"), "v");
    for (const auto& line : lines) EXPECT_EQ(str(line, "time").size(), 24u) << str(line, "time");
}

// config.txt names the tokens: the update manager's LoadConfig starts both services.
TEST_F(AttributionTest, TheUpdateManagersConfigurationStartsTheServices) {
    ServicesTest::Put(package() / "config.txt",
                      R"({"gameParam": "local", "adJustToken": "appTok3n9x", "isAdJustSandBox": true,
                          "appsFlyerKey": "flyerKey123"})");
    EventFile("a:1");
    Orvane::UpdateManager& manager = *Orvane::UpdateManager::Instance();
    Orvane::InstallAttributionStart(manager);
    ScopedLogCapture cap;
    bool done = false;
    manager.StartTask(manager.LoadConfig([&] { done = true; }));
    ASSERT_TRUE(StepUntil([&] { return done && ADJustMgr::Instance()->eventNameToToken.size() == 1; }));
    EXPECT_TRUE(ADJustMgr::Instance()->Launched());
    EXPECT_EQ(AppsFlyerMgr::Instance()->token, "flyerKey123");
    EXPECT_FALSE(cap.Contains("no attribution service is available"));
}

}  // namespace
