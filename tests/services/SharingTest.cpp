// Sharing, the web view and the web-host bridge: the encodings and query reading, the
// scripts' calls through a recording device client, and the desktop client's choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "net/HttpTool.h"
#include "services/DesktopClients.h"
#include "services/RecordingClients.h"
#include "services/ServiceText.h"
#include "services/Share.h"
#include "services/WebGLManager.h"
#include "services/WebViewTool.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Orvane::RecordingDevice;
using Orvane::WebGLManager;

// The smallest main module the sharing tests start with; it exists so that Run has a script
// environment to work in.
constexpr const char* kSharingMain = "GameMain = {}\nfunction GameMain.Start() end\n";

TEST(ServiceTextTest, PercentEncodingFollowsRfc3986) {
    // Letters, digits and - _ . ~ pass unchanged, and each other UTF-8 byte becomes % and two
    // upper-case hex digits. The euro sign is the bytes E2 82 AC and so gives %E2%82%AC. A space
    // becomes %20 rather than +, which keeps it apart from a real plus, written %2B.
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b+c", "a%20b%2Bc"},
        {"!*'();:@&=$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%24%2C%2F%3F%23%5B%5D"},
        {"%", "%25"},
        {"\n\t", "%0A%09"},
        {"ção", "%C3%A7%C3%A3o"},
        {"€", "%E2%82%AC"},
        {"😀", "%F0%9F%98%80"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Orvane::ServiceText::PercentEncode(c.text), c.encoded) << c.text;
}

TEST(ServiceTextTest, SecretsAreMaskedAfterFourCharacters) {
    EXPECT_EQ(Orvane::ServiceText::Mask("abcdefgh"), "abcd…");
    // The sign is added even when the text is shorter than four characters, so masked output can
    // be told from a plain value.
    EXPECT_EQ(Orvane::ServiceText::Mask("ab"), "ab…");
    // Five characters in nine bytes: a cut after four bytes would give only "çã", and other
    // lengths could split a character in half.
    EXPECT_EQ(Orvane::ServiceText::Mask("çãõéx"), "çãõé…") << "characters, not bytes";
}

TEST(ServiceTextTest, OnlyAddressesWithASchemeAreOpened) {
    // An empty result means that the address may be opened; otherwise the result is the reason for
    // refusing. The scheme may be in capitals, and mailto shows that no // is needed after the
    // colon.
    for (const char* url : {"https://example.com/a?b=c", "whatsapp://send?text=hi%20there", "mailto:a@b.c",
                            "HTTP://EXAMPLE.COM"})
        EXPECT_EQ(Orvane::CheckOpenableUrl(url), "") << url;
    // A scheme must be present and start with a letter, which rules out 1http and :x. The file
    // scheme is refused in any case of letters, and so is an address with a space or line break. A
    // leading dash could be read as an option by a program started with the address.
    for (const char* url : {"--help", "-x", "/usr/bin/xterm", "relative/page.html", "file:///etc/passwd",
                            "FILE:/etc/passwd", "https://a b", "https://a\nb", "", "1http://x", ":x"})
        EXPECT_NE(Orvane::CheckOpenableUrl(url), "") << url;
}

class SharingTest : public ServicesTest::ServicesFixture {
protected:
    // This body runs before the base fixture's destructor and before the runtime member goes, so
    // Share and its recording client are released while the engine still exists.
    ~SharingTest() override { Orvane::Share::Release(); }

    RecordingDevice& RecordedShare() {
        auto client = std::make_unique<RecordingDevice>();
        // Taken before the move, as the local pointer gives up the client; valid while Share keeps
        // it.
        RecordingDevice& recorded = *client;
        Orvane::Share::Instance()->SetClient(std::move(client));
        return recorded;
    }
};

TEST_F(SharingTest, ScriptsShareOpenMessagingLinksAndComposeSms) {
    ASSERT_TRUE(StartScripts(kSharingMain));
    RecordingDevice& device = RecordedShare();
    ASSERT_EQ(Run(R"lua(
        local share = Host.Orvane.Share.Instance
        share:ShareText("Join me!")
        share:ShareTextWithWhatsApp("whatsapp://send?text=", "Olá & bem-vindo: 7/7?")
        share:SendSmsMessage("+5511999990000", "line 1\nline 2")
        share:Dispose()
    )lua"), "");
    EXPECT_EQ(device.shared, std::vector<std::string>{"Join me!"});
    // Only the message is encoded; the link in front of it is kept as given, or its own ://, ? and
    // = would be lost.
    EXPECT_EQ(device.opened, std::vector<std::string>{"whatsapp://send?text=Ol%C3%A1%20%26%20bem-vindo%3A%207%2F7%3F"});
    ASSERT_EQ(device.intents.size(), 1u);
    EXPECT_EQ(device.intents[0].action, "android.intent.action.SENDTO");
    // The number goes into the address with its plus sign, while the body travels as an extra and
    // so keeps its line break unencoded.
    EXPECT_EQ(device.intents[0].data, "smsto:+5511999990000");
    EXPECT_EQ(device.intents[0].extras, (std::map<std::string, std::string>{{"sms_body", "line 1\nline 2"}}));

    // Nothing handles the intent: the platform's error reaches the caller.
    device.activityError = "No Activity found to handle Intent";
    // The script catches the error itself, so Run still returns "" and the outcome is read from
    // the globals ok and err. The call comes after share:Dispose() and must still reach the same
    // recording client, or activityError would have no effect.
    ASSERT_EQ(Run(R"lua(ok, err = pcall(function() Host.Orvane.Share.Instance:SendSmsMessage("1", "x") end))lua"), "");
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_NE(Global("err").find("No Activity found to handle Intent"), std::string::npos) << Global("err");
}

// Without a display nothing is started: the address is logged; unsafe addresses are refused.
TEST_F(SharingTest, TheDesktopClientLogsWithoutADisplay) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::optional<std::string> saved[2];
    for (int i = 0; i < 2; ++i) {
        // Copied into a string because the pointer from getenv may not survive the unsetenv below.
        // An empty optional records that the variable was not set, so it is not set on the way out
        // either.
        if (const char* v = std::getenv(names[i])) saved[i] = v;
        unsetenv(names[i]);
    }
    // Made after both variables are cleared, so that the client finds no display whether it looks
    // now or at each call.
    const std::unique_ptr<Orvane::DeviceClient> device = Orvane::MakeDesktopDevice();
    ScopedLogCapture cap;
    device->OpenUrl("https://example.com/help");
    device->OpenUrl("--help");
    device->ShareText("two\nlines");
    device->StartActivity({"android.intent.action.SENDTO", "smsto:123", {{"sms_body", "hi \"you\"\nthere"}}});
    // The environment belongs to the whole process: without this, later tests such as the
    // clipboard one would find no display and be skipped.
    for (int i = 0; i < 2; ++i)
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    EXPECT_EQ(cap.Count(LogLevel::Info, "no display; would open https://example.com/help"), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "not opening \"--help\": not an address with a scheme"), 1u);
    // The line break is written as \n, which keeps each entry on a single log line. The intent's
    // quotes and line break are escaped in the same way.
    EXPECT_EQ(cap.Count(LogLevel::Info, "share text \"two\\nlines\" (no display)"), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Info,
                        "intent action=android.intent.action.SENDTO data=\"smsto:123\" extra sms_body=\"hi \\\"you\\\"\\nthere\""),
              1u);
}

TEST_F(SharingTest, TheShareTextGoesToTheClipboard) {
    // Skipped rather than failed, since a machine without a display has no clipboard to read back.
    if (!Orvane::HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    std::string error;
    ASSERT_TRUE(Orvane::CopyToClipboard("Olá 😀 mesa 7", error)) << error;
    EXPECT_EQ(Orvane::ClipboardText(), "Olá 😀 mesa 7");
}

TEST_F(SharingTest, SaveImageNeverCallsBack) {
    ASSERT_TRUE(StartScripts(kSharingMain));
    // The image is nil and the callback would set the global called, so a nil there after the
    // frames shows that the callback did not run.
    ASSERT_EQ(Run(R"lua(
        local gallery = Host.Engine.SceneObject("gallery"):AddComponent("NativeGalleryHelper")
        gallery:SaveImage(nil, "Orvane", "win.png", function(saved, path) called = true end)
    )lua"), "");
    // Ten frames, so that a callback put off to a later frame would be noticed as well as an
    // immediate one.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(Global("called"), "nil");
}

TEST_F(SharingTest, TheWebViewLoadsAfterItHasInitialised) {
    Engine::SceneObject* object = Engine::SceneObject::Create("web");
    auto* view = object->AddComponent<Orvane::WebViewObject>();
    auto client = std::make_unique<RecordingDevice>();
    RecordingDevice& device = *client;
    // The recording client is in place before the tool uses the view, so the page load is recorded
    // instead of reaching a real web view.
    view->SetClient(std::move(client));
    auto* tool = object->AddComponent<WebViewTool>();
    tool->webViewPrefab = view;
    std::vector<std::string> order;
    tool->LoadUrl("https://example.com/help", [&] {
        // At the moment of the callback the view must be initialised and the client must not have
        // opened anything yet. The text pushed records which held, and the single entry expected
        // below also shows that the callback ran once.
        order.push_back(view->Initialized() && device.opened.empty() ? "init before load" : "init out of order");
    });
    EXPECT_TRUE(order.empty()) << "LoadUrl returns at once";
    ASSERT_TRUE(StepUntil([&] { return !device.opened.empty(); }));
    EXPECT_EQ(order, std::vector<std::string>{"init before load"});
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://example.com/help"});

    // No web-view object: the task fails with a missing-object error, nothing else happens.
    auto* bare = Engine::SceneObject::Create("bare")->AddComponent<WebViewTool>();
    bool called = false;
    ScopedLogCapture cap;
    bare->LoadUrl("https://example.com/x", [&] { called = true; });
    // Frames pass before the checks so that a late callback would show too, not only one made
    // inside LoadUrl.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(cap.Count(LogLevel::Error, "WebViewTool has no web-view object to load https://example.com/x"), 1u);
}

class WebHostBridgeTest : public ServicesTest::ServicesFixture {
protected:
    // The manager and the stored language outlive a single address, and the dictionary keeps the
    // first value of a key. Without a new manager and a deleted preference, the case after lang=pt
    // would still read pt, and an address with no known language would show the previous one's
    // number.
    static WebGLManager& Fresh() {
        if (WebGLManager* old = WebGLManager::CurrentInstance()) old->DestroySelf();
        Engine::PlayerPrefs::DeleteKey("languageid");
        return *WebGLManager::Instance();
    }
};

TEST_F(WebHostBridgeTest, PageAddressesFillTheParameters) {
    using Dict = std::map<std::string, std::string>;
    // The query is the text between the first and second question mark, or the whole text when
    // there is none, so ?a=1?b=2&c=3 yields only a. A pair needs an equals sign: flag is dropped,
    // a= gives an empty value, and k=v=w keeps just v. A repeated key keeps its first value, and
    // values are not decoded. Of the languages here, en stores 1, pt stores 2, and es stores
    // nothing.
    const struct {
        const char* url;
        Dict dict;
        int languageId;  // 0: not set
    } cases[] = {
        {"https://host/game/index.html?lang=pt&room=7", {{"lang", "pt"}, {"room", "7"}}, 2},
        {"https://host/?lang=en", {{"lang", "en"}}, 1},
        {"https://host/?lang=es", {{"lang", "es"}}, 0},
        {"https://host/?a=&flag&b=2", {{"a", ""}, {"b", "2"}}, 0},
        {"x=1&y=2", {{"x", "1"}, {"y", "2"}}, 0},
        {"https://host/?a=1?b=2&c=3", {{"a", "1"}}, 0},
        {"https://host/?k=v=w&room=7&room=8", {{"k", "v"}, {"room", "7"}}, 0},
        {"https://host/?name=Jo%C3%A3o+S", {{"name", "Jo%C3%A3o+S"}}, 0},
        {"https://host/page", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        WebGLManager& manager = Fresh();
        // Fatal, because the next line calls through the receiver.
        ASSERT_TRUE(manager.receiver);
        manager.receiver->OnUrlCallback(c.url);
        EXPECT_EQ(manager.dict, c.dict);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("languageid"), c.languageId);
    }
}

TEST_F(WebHostBridgeTest, ScriptsReadTheParameters) {
    ASSERT_TRUE(StartScripts(kSharingMain));
    // Replaced before the script asks for the instance, so that its first address fills an empty
    // dictionary.
    Fresh();
    ScopedLogCapture cap;
    ASSERT_EQ(Run(R"lua(
        local manager = Host.Orvane.WebGLManager.Instance
        manager.receiver:OnUrlCallback("https://host/?lang=pt&room=7")
        manager.receiver:OnUrlCallback("https://host/?lang=en&room=9")  -- the first values stay
        room = manager:GetKey("room")
        absent = manager:GetKey("table")
        language = Host.Engine.PlayerPrefs.GetInt("languageid", 0)
        encoded = manager:UrlEncode("a b&c")
        inited = manager.receiver.Inited
    )lua"), "");
    EXPECT_EQ(Global("room"), "7");
    EXPECT_EQ(Global("absent"), "nil");
    EXPECT_EQ(Global("language"), "1") << "each lang sets the preference; the dict keeps the first";
    // Compared with HttpTool's own result instead of a fixed text, so the two encoders have to
    // agree whatever form they use for a space.
    EXPECT_EQ(Global("encoded"), Orvane::HttpTool::UrlEncode("a b&c"));
    EXPECT_EQ(Global("inited"), "true");
    EXPECT_EQ(cap.Count(LogLevel::Info, "OnUrlCallback = https://host/?lang=pt&room=7"), 1u);
    EXPECT_EQ(cap.Count(LogLevel::Info, "add key = room  value = 7"), 1u);
    // An unknown key gives the script nil and a log line rather than an error, so the rest of the
    // chunk still runs.
    EXPECT_EQ(cap.Count(LogLevel::Info, "can not fine key = table"), 1u);
}

}  // namespace
