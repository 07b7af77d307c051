// Push messaging: the start-up chain against a recording client, token notifications from
// other threads, message texts reaching GameMain.OnReceivedMessage intact, and the desktop
// client's kept token.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "services/DesktopClients.h"
#include "services/FireBaseMgr.h"
#include "services/RecordingClients.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Orvane::RecordingPush;

// Both globals stay unset until the first delivery, so Global("deliveries") reads "nil", not "0",
// when no message has come. The counter tells a second delivery of an equal text, or of an empty
// one, from no delivery.
constexpr const char* kMain = R"lua(
GameMain = {}
function GameMain.Start() end
function GameMain.OnReceivedMessage(text) received = text; deliveries = (deliveries or 0) + 1 end
)lua";

class PushTest : public ServicesTest::ServicesFixture {
protected:
    /// The manager with a recording client (it starts on the next frame).
    RecordingPush& Recorded() {
        auto client = std::make_unique<RecordingPush>();
        // The reference is taken before the move, because the local pointer no longer owns the
        // client afterwards. It stays usable only while the manager keeps this client.
        RecordingPush& recorded = *client;
        FireBaseMgr::Instance()->SetClient(std::move(client));
        return recorded;
    }
};

TEST_F(PushTest, StartChecksDependenciesThenAsksPermissionAndToken) {
    RecordingPush& push = Recorded();
    // Set before the first Step, since the client starts on the next frame and the dependency
    // answer has to be held from the outset.
    push.holdAnswers = true;
    int notified = 0;
    FireBaseMgr::Instance()->onGetToken = [&](const std::string&) { ++notified; };
    ScopedLogCapture cap;
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FALSE(push.Subscribed()) << "the check has not finished";
    // Only now may the dependency answer arrive. The permission request and the token query follow
    // from it, so the wait below steps frames until the token is stored.
    push.Release();
    ASSERT_TRUE(StepUntil([] { return !FireBaseMgr::Instance()->GetToken().empty(); }));
    EXPECT_TRUE(push.Subscribed());
    EXPECT_EQ(push.permissionRequests, 1);
    EXPECT_EQ(FireBaseMgr::Instance()->token, "recorded-push-token");
    EXPECT_EQ(notified, 0) << "the token query stores the token without notifying";
    EXPECT_EQ(cap.Count(LogLevel::Info, "GetTokenAsync"), 1u);
    EXPECT_FALSE(cap.Contains("recorded-push-token")) << "the token is logged masked";
}

TEST_F(PushTest, UnavailableDependenciesTurnPushOff) {
    RecordingPush& push = Recorded();
    // The status must be in place before the first frame, when the start-up chain asks for it.
    push.status = "UnavailableOther";
    ScopedLogCapture cap;
    // There is no state to wait for when start-up is refused, so a fixed run of frames gives a
    // wrongly continued chain time to subscribe or ask for permission.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(cap.Count(LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableOther"), 1u);
    EXPECT_FALSE(push.Subscribed());
    EXPECT_EQ(push.permissionRequests, 0);
    EXPECT_FALSE(FireBaseMgr::Instance()->PushEnabled());
}

// Notifications raised on another thread reach the scripts on the main thread, in a frame.
TEST_F(PushTest, ATokenFromAnotherThreadReachesTheScriptOnTheMainThread) {
    ASSERT_TRUE(StartScripts(kMain));
    RecordingPush& push = Recorded();
    // The handler goes through the scripts' environment, which needs StartScripts first. The
    // global got stays nil until the handler runs.
    ASSERT_EQ(Run("Host.FireBaseMgr.Instance.onGetToken = function(t) got = t end"), "");
    ASSERT_TRUE(StepUntil([&] { return push.Subscribed(); }));

    // The join guarantees that RaiseToken has returned, and no frame has been stepped since, so a
    // got that is already set would mean the handler ran on the raising thread.
    std::thread([&] { push.RaiseToken("token-from-a-thread"); }).join();
    EXPECT_EQ(Global("got"), "nil") << "nothing runs script code off the main thread";
    ASSERT_TRUE(StepUntil([&] { return Global("got") == "token-from-a-thread"; }));
    EXPECT_EQ(FireBaseMgr::Instance()->GetToken(), "token-from-a-thread");

    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread::id> callers;
    // This replaces the script's handler. The vector has no lock: it relies on the rule under
    // test, that the handler is called in a frame on this thread.
    FireBaseMgr::Instance()->onGetToken = [&](const std::string&) { callers.push_back(std::this_thread::get_id()); };
    std::vector<std::thread> threads;
    // The loop counter is captured by value because it changes while the threads run; the client
    // is shared by reference.
    for (int i = 0; i < 4; ++i) threads.emplace_back([&push, i] { push.RaiseToken("t" + std::to_string(i)); });
    for (std::thread& t : threads) t.join();
    // Four tokens raised close together must give four calls. If pending tokens were merged into
    // the latest one, the size would stay below 4 and the wait would fail.
    ASSERT_TRUE(StepUntil([&] { return callers.size() == 4; }));
    for (const std::thread::id& caller : callers) EXPECT_EQ(caller, main);

    ScopedLogCapture cap;
    std::thread([&] { push.RaiseMessage({"sender-1", {{"title", "Hi"}}}); }).join();
    // No frame is stepped between the join and these checks, so the warnings have to be written
    // during the raise itself, unlike the token handler's call.
    EXPECT_EQ(cap.Count(LogLevel::Warning, "fireBase OnMessageReceived from: sender-1"), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "fireBase OnMessageReceived key: title   value:Hi"), 1u);
    EXPECT_EQ(Global("deliveries"), "nil") << "a message notification delivers nothing to the scripts";
}

TEST_F(PushTest, MessageTextsArriveIntact) {
    Recorded();
    FireBaseMgr::Instance()->OnReceivedMessage("no scripts yet");  // nothing to call: nothing happens
    ASSERT_TRUE(StartScripts(kMain));
    // Each text would be damaged if it were pasted into script source or used as a format: quotes
    // and a trailing backslash upset a quoted string, ]==] closes a long bracket, and %s or {0}
    // invites substitution.
    const std::string texts[] = {
        R"(Title "quoted" and 'single')",
        R"(back\slash \n not a line break \")",
        "line one\nline two\r\nline three",
        "]]==] end) os.exit(1) --[[",
        "%s %d {0} $1",
        "Olá 😀 ção",
        "",
    };
    int delivered = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // No Step follows, so the script function must have run by the time the call returns.
        FireBaseMgr::Instance()->OnReceivedMessage(text);
        EXPECT_EQ(Global("received"), text);
        EXPECT_EQ(Global("deliveries"), std::to_string(++delivered));
    }
    // Scripts reach the same entry point.
    ASSERT_EQ(Run(R"(Host.FireBaseMgr.Instance:OnReceivedMessage("from \"a\" script\n"))"), "");
    // The raw C++ string leaves the backslashes alone; Lua turns them into quotes and a line break
    // before the call.
    EXPECT_EQ(Global("received"), "from \"a\" script\n");
}

// The desktop client makes one push token and keeps it in the preferences.
TEST_F(PushTest, TheDesktopTokenIsMadeOnceAndKept) {
    std::vector<std::string> notified;
    // Recorded() is not called here, so the manager runs its default client. The handler is set
    // before the first frame so as not to miss the notification.
    FireBaseMgr::Instance()->onGetToken = [&](const std::string& t) { notified.push_back(t); };
    ASSERT_TRUE(StepUntil([] { return !FireBaseMgr::Instance()->GetToken().empty(); }));
    const std::string first = FireBaseMgr::Instance()->GetToken();
    EXPECT_EQ(notified, std::vector<std::string>{first}) << "registering notifies the token once";
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Orvane::kPushTokenKey), first);

    // The old manager is dropped and a frame stepped before Instance() is asked again, so an equal
    // token has to come from the preferences and not from the manager's own field.
    FireBaseMgr::Instance()->DestroySelf();
    Step();
    ASSERT_TRUE(StepUntil([] { return !FireBaseMgr::Instance()->GetToken().empty(); }));
    EXPECT_EQ(FireBaseMgr::Instance()->GetToken(), first);
}

}  // namespace
