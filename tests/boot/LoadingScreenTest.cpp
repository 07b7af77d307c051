// The loading screen driven the way the boot and the scripts drive it, on the demo's
// template: progress bar and label, waiting indicator, the two dialogs with their
// buttons clicked through the UI's pointer events, and the texts by language.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "LoadingTestSupport.h"
#include "engine/platform/Application.h"
#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace LoadingTest {
namespace {

using Orvane::UIInitLoading;

// Calls the screen's methods directly, through simulated clicks and by name through the registry,
// and reads the results from the widgets. Make gives a screen whose first frame has not run, while
// MakeStarted gives one that is ready for use, with the bar at 0 and its parts hidden. The dialogs
// share one panel, one confirm label and one pair of stored callbacks, so what one dialog sets can
// still be there in the next. Texts come from a language table chosen by a stored preference. Two
// tests need no screen and check the percent format and the table lookup alone.
class LoadingScreenTest : public LoadingFixture {};

TEST_F(LoadingScreenTest, TemplateWiresEveryReferenceAndStartHidesTheParts) {
    UIInitLoading* screen = Make();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->slider && screen->tipsPanel && screen->panelTips && screen->confirm && screen->cancel &&
                screen->BtnConfirmText && screen->textSliderValueShow && screen->startLanguage && screen->waiting);
    EXPECT_FALSE(screen->confirmCallBack);
    EXPECT_FALSE(screen->cancelCallBack);
    // The bar and the indicator are changed before the first frame, so that the start has
    // something to undo; otherwise the values below could simply come from the template.
    screen->slider->SetValue(0.6f);
    screen->waiting->SetActive(true);
    runtime.Step(0.016f);

    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(screen->slider->value(), 0.0f);
    EXPECT_FALSE(Shown(screen->slider.Get()));
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    EXPECT_FALSE(screen->waiting->activeSelf());
    // No language is stored here, so the screen falls back to 1.
    EXPECT_EQ(screen->languangeId, 1);
    EXPECT_EQ(screen->BtnConfirmText->text(), "Confirm");
}

struct LanguageCase {
    // Unset and 0 are different cases: without a stored value the id becomes 1, while a stored 0
    // stays 0 and finds no texts.
    std::optional<int> stored;  // "languageid" in the preferences, if any
    int id;
    std::string confirmLabel;
    std::string errorText;
};

TEST_F(LoadingScreenTest, TextsComeFromTheStoredLanguage) {
    const std::vector<LanguageCase> cases = {
        {std::nullopt, 1, "Confirm", "Network error. Please check your connection and try again."},
        {1, 1, "Confirm", "Network error. Please check your connection and try again."},
        {2, 2, "Confirmar", "Erro de rede. Verifique sua conexão e tente novamente."},
        {3, 3, "", ""},  // no text in a third language: empty labels
        {0, 0, "", ""},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Preferences outlive a screen, so they are cleared for each case. The new value must be
        // stored before the screen starts, because the confirm label is already expected right
        // after the start.
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored) Engine::PlayerPrefs::SetInt("languageid", *c.stored);
        UIInitLoading* screen = MakeStarted();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->languangeId, c.id);
        EXPECT_EQ(screen->BtnConfirmText->text(), c.confirmLabel);
        screen->UpdateError(Orvane::EUpdateError::NetError, {});
        EXPECT_EQ(screen->panelTips->text(), c.errorText);
        // The old screen is destroyed and a frame run before the next case makes its own.
        Engine::Destroy(root);
        runtime.Step(0.016f);
    }
}

struct ProgressCase {
    // 64 bits wide, so that sizes beyond 32 bits work: 2^40 of 2^41 must still give 0.5.
    std::uint64_t current, maximum;
    float value;
    std::string label;
};

TEST_F(LoadingScreenTest, ProgressShowsTheBarAndItsPercentage) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    // The bar keeps the exact share while the label is rounded: 755 of 1000 sets 0.755 and shows
    // 76 %, and 999 of 1000 already reads 100 % although the bar is at 0.999.
    const std::vector<ProgressCase> cases = {
        {0, 100, 0.0f, "0 %"},     {1, 100, 0.01f, "1 %"},   {3, 4, 0.75f, "75 %"}, {755, 1000, 0.755f, "76 %"},
        {999, 1000, 0.999f, "100 %"}, {1, 1, 1.0f, "100 %"}, {5, 4, 1.0f, "100 %"},  // kept within the bar
        {0, 0, 1.0f, "100 %"},     // nothing to count is complete, never NaN
        {1ull << 40, 1ull << 41, 0.5f, "50 %"},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.maximum));
        // Shown again for each case, so that the last check proves UpdateProgress hides the
        // indicator.
        screen->ShowWaiting();
        screen->UpdateProgress(c.current, c.maximum);
        EXPECT_FLOAT_EQ(screen->slider->value(), c.value);
        EXPECT_EQ(screen->textSliderValueShow->text(), c.label);
        EXPECT_TRUE(Shown(screen->slider.Get()));
        EXPECT_FALSE(screen->waiting->activeSelf());
    }
    // Float arguments select the other overload, which takes a current value and a maximum as
    // well: 1 / 100 gives 1 %.
    screen->UpdateProgress(1.0f, 100.0f);  // the boot's "1 of 100"
    EXPECT_EQ(screen->textSliderValueShow->text(), "1 %");
    screen->UpdateProgress(0.755f, 1.0f);
    EXPECT_EQ(screen->textSliderValueShow->text(), "76 %");
    // -1 / 4 is -0.25, which is held at 0 before the label is made; the label therefore reads 0 %
    // and not -25 %.
    screen->UpdateProgress(-1.0f, 4.0f);
    EXPECT_EQ(screen->slider->value(), 0.0f);
    EXPECT_EQ(screen->textSliderValueShow->text(), "0 %");
}

TEST(LoadingPercentTest, WholeNumberPercentInTheInvariantForm) {
    // The formatter itself does not limit its input: -0.5 gives -50 %. Halves go away from zero,
    // so 0.745 (74.5) becomes 75, where rounding to even would give 74. A negative value that
    // rounds to zero loses its sign, as -0.004 shows, and thousands are grouped: 12.345 is 1234.5
    // and reads 1,235 %.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0 %"},    {0.2f, "20 %"},   {0.75f, "75 %"},    {0.755f, "76 %"}, {0.745f, "75 %"},
        {0.004f, "0 %"},  {0.005f, "1 %"},  {0.9949f, "99 %"},  {0.995f, "100 %"}, {1.0f, "100 %"},
        {-0.5f, "-50 %"}, {-0.004f, "0 %"}, {12.345f, "1,235 %"}, {10000.0f, "1,000,000 %"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(UIInitLoading::FormatPercent(value), text) << value;
}

TEST_F(LoadingScreenTest, CheckUpdateMovesOnlyAnUntouchedBar) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    // The bar stands at 0 after the start, which counts as untouched, so the check moves it to
    // 0.2.
    screen->CheckUpdate("");
    EXPECT_FLOAT_EQ(screen->slider->value(), 0.2f);
    // Any progress already shown must not jump back, so 0.5 stays.
    screen->slider->SetValue(0.5f);
    screen->CheckUpdate("ignored");
    EXPECT_FLOAT_EQ(screen->slider->value(), 0.5f);
    EXPECT_FALSE(Shown(screen->slider.Get()));  // the check does not show the bar
}

TEST_F(LoadingScreenTest, WaitingIndicatorShowsAndHides) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    screen->ShowWaiting();
    EXPECT_TRUE(screen->waiting->activeInHierarchy());
    screen->HideWaiting();
    EXPECT_FALSE(screen->waiting->activeSelf());
    // Shown once more, so that the error has an indicator to hide.
    screen->ShowWaiting();
    screen->UpdateError(Orvane::EUpdateError::HttpUrlError, {});
    EXPECT_FALSE(screen->waiting->activeSelf());
}

TEST_F(LoadingScreenTest, NetworkErrorDialogConfirmRunsTheRetryAndCancelOnlyCloses) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    int retries = 0;
    screen->UpdateError(Orvane::EUpdateError::NetError, [&] { ++retries; });
    // A network error also fills the bar, although nothing was completed.
    EXPECT_FLOAT_EQ(screen->slider->value(), 1.0f);
    EXPECT_TRUE(screen->tipsPanel->activeInHierarchy());
    EXPECT_TRUE(Shown(screen->cancel.Get()));
    EXPECT_EQ(screen->panelTips->text(), "Network error. Please check your connection and try again.");

    // The click goes through pointer events, so it works only while the button is really visible.
    // Confirm runs the retry and closes the panel as well.
    Click(screen->confirm.Get());
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(screen->tipsPanel->activeSelf());

    // A different error code opens the same dialog. UpdateError takes only a confirm callback and
    // none was stored for cancel, so cancel merely closes.
    screen->UpdateError(Orvane::EUpdateError::MD5Error, [&] { ++retries; });
    Click(screen->cancel.Get());
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    Click(screen->confirm.Get());  // hidden: nothing under the pointer runs
    EXPECT_EQ(retries, 1);
}

TEST_F(LoadingScreenTest, AppVersionDialogWithAndWithoutForcedUpdate) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> calls;
    Orvane::AppVersionConfig config;
    config.version = "2.0.0";
    config.url = "https://example.com/app";

    // A forced update hides the cancel button. With no content in the config the built-in text for
    // the language is used.
    config.forceUpdate = true;
    screen->UpdateAppVersion(config, [&] { calls.push_back("confirm"); }, [&] { calls.push_back("cancel"); });
    EXPECT_TRUE(screen->tipsPanel->activeInHierarchy());
    EXPECT_FALSE(Shown(screen->cancel.Get()));
    EXPECT_EQ(screen->panelTips->text(), "A new version is available. Please update to keep playing.");
    EXPECT_EQ(screen->BtnConfirmText->text(), "Update");
    Click(screen->cancel.Get());  // not there: the click lands on the dialog
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(screen->tipsPanel->activeSelf());
    Click(screen->confirm.Get());
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm"}));

    config.forceUpdate = false;
    // Text in the config replaces the built-in message.
    config.content = "Version 2.0 brings new slots.";
    // The new pair replaces the stored callbacks, so the click below records cancel2 and not the
    // earlier cancel.
    screen->UpdateAppVersion(config, [&] { calls.push_back("confirm2"); }, [&] { calls.push_back("cancel2"); });
    EXPECT_TRUE(Shown(screen->cancel.Get()));
    EXPECT_EQ(screen->panelTips->text(), "Version 2.0 brings new slots.");
    Click(screen->cancel.Get());
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "cancel2"}));
    EXPECT_FALSE(screen->tipsPanel->activeSelf());

    // The label is not restored, and a later network error keeps the stored cancel.
    screen->UpdateError(Orvane::EUpdateError::NetError, [&] { calls.push_back("retry"); });
    EXPECT_EQ(screen->BtnConfirmText->text(), "Update");
    // The methods are called directly and do not depend on the panel being open: cancel closes it
    // and runs cancel2 a second time, and confirm still runs retry afterwards.
    screen->OnClickCancel();
    screen->OnClickConfirm();
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "cancel2", "cancel2", "retry"}));
}

TEST_F(LoadingScreenTest, ButtonsWithoutCallbacksOnlyClose) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    screen->UpdateError(Orvane::EUpdateError::NetError, {});
    // Calling an empty std::function throws, so the handlers have to test for a callback before
    // using it.
    screen->OnClickConfirm();
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    // Opened by hand, since the previous button closed the panel and the next one needs something
    // to close.
    screen->tipsPanel->SetActive(true);
    screen->OnClickCancel();
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    screen->tipsPanel->SetActive(true);
    screen->SetTips("anything");
    // SetTips leaves the panel open, whereas ShowLogin closes it.
    EXPECT_TRUE(screen->tipsPanel->activeSelf());
    screen->ShowLogin();
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
}

TEST_F(LoadingScreenTest, CloseDeactivatesTheWholeScreen) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    // The casts are needed: plain int literals would convert equally well to the integer and the
    // float overload, and the call would be ambiguous.
    screen->UpdateProgress(std::uint64_t{1}, std::uint64_t{2});
    screen->Close();
    EXPECT_FALSE(root->activeSelf());
    // The bar was made visible by the progress call, so it is now hidden through its inactive
    // root.
    EXPECT_FALSE(screen->slider->sceneObject()->activeInHierarchy());
}

// What a script does: reach the screen through the registry, build an AppVersionConfig,
// hand in functions and call the members by name.
TEST_F(LoadingScreenTest, ScriptsReachTheScreenAndTheHoldersByName) {
    UIInitLoading* screen = MakeStarted();
    ASSERT_NE(screen, nullptr);
    const Engine::Registry& registry = Engine::Registry::Instance();
    const Engine::TypeInfo* type = registry.FindByScriptPath("Host.Orvane.UIInitLoading");
    const Engine::TypeInfo* configType = registry.FindByScriptPath("Host.Orvane.AppVersionConfig");
    ASSERT_TRUE(type && configType);
    const Engine::Value self(screen);

    // Built and filled by member name only, without using the C++ type.
    Engine::Value config = configType->Construct({});
    configType->FindField("forceUpdate")->Set(config, Engine::Value(true));
    configType->FindField("content")->Set(config, Engine::Value("Please update"));
    int confirmed = 0;
    // A script function arrives as a Value; the call below has to turn it into the callback type
    // the method expects.
    const Engine::Value onConfirm = Engine::Value::Function([&](std::span<const Engine::Value>) {
        ++confirmed;
        return Engine::Value();
    });
    // The empty Value in third place stands for a cancel callback that the script did not give.
    const std::vector<Engine::Value> args = {config, onConfirm, Engine::Value()};
    type->FindMethod("UpdateAppVersion")->Call(self, args);
    EXPECT_EQ(screen->panelTips->text(), "Please update");
    EXPECT_FALSE(Shown(screen->cancel.Get()));
    Click(screen->confirm.Get());
    EXPECT_EQ(confirmed, 1);

    // 1 of 4 must give the same 25 % as a direct call would.
    const std::vector<Engine::Value> progress = {Engine::Value(1.0f), Engine::Value(4.0f)};
    type->FindMethod("UpdateProgress")->Call(self, progress);
    EXPECT_EQ(screen->textSliderValueShow->text(), "25 %");
    EXPECT_EQ(type->FindField("languangeId")->Get(self).AsInt(), 1);
    type->FindMethod("Close")->Call(self, {});
    EXPECT_FALSE(root->activeSelf());

    const Engine::TypeInfo* gameConfig = registry.FindByScriptPath("Host.Orvane.GameConfig");
    const Engine::TypeInfo* urls = registry.FindByScriptPath("Host.Orvane.URLConfig");
    ASSERT_TRUE(gameConfig && urls);
    // The object from the static property serves as the target of the method call that follows.
    const Engine::Value instance = gameConfig->FindStaticProperty("Instance")->Get();
    EXPECT_EQ(gameConfig->FindMethod("GetIpType")->Call(instance, {}).AsInt(), 1);  // NeiWang1
    EXPECT_EQ(urls->FindStaticProperty("channel")->Get().AsString(), "10000");
    EXPECT_EQ(urls->FindStaticField("versionUrl")->Get().AsString(), "");
}

TEST(LoadingLanguageTest, FirstEntryWithTheKeyAndEnoughTexts) {
    // There is no fixture here, so the test brings its own runtime before it creates an object.
    Engine::Runtime runtime;
    Engine::SceneObject* object = Engine::SceneObject::Create("Texts");
    auto* table = object->AddComponent<Orvane::StartLanguage>();
    // Keys repeat on purpose. The lookup goes on past an entry whose list is too short: text 2 of
    // greet skips the one-text entry and gives Olá, and text 1 of bye skips the empty list and
    // gives Bye.
    table->config = {{"greet", {"Hello"}}, {"greet", {"Hi", "Olá"}}, {"bye", {}}, {"bye", {"Bye", "Tchau", "Ciao"}}};
    // Text numbers start at 1, so 0 and -1 find nothing, and keys must match in case. A miss is
    // reported as no value, not as an empty string.
    const std::vector<std::tuple<std::string, int, std::optional<std::string>>> cases = {
        {"greet", 1, "Hello"}, {"greet", 2, "Olá"},  // the first entry has too few texts
        {"greet", 3, std::nullopt}, {"Greet", 1, std::nullopt}, {"greet", 0, std::nullopt},
        {"greet", -1, std::nullopt}, {"bye", 1, "Bye"}, {"bye", 3, "Ciao"}, {"missing", 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const auto& [key, number, text] : cases) EXPECT_EQ(table->GetContent(key, number), text) << key << number;
}

}  // namespace
}  // namespace LoadingTest
