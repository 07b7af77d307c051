// The interface click: real pointer events on a button play the lobby's click sound through
// the sound player, on the event the component's trigger names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "effects/ClickSound.h"
#include "engine/UiTestSupport.h"
#include "engine/ui/Button.h"

namespace {

using Engine::SoundClip;
using Orvane::ClickSound;
using Orvane::UIPlaySoundTrigger;
using Orvane::UISoundMode;
using Names = std::vector<std::string>;

// Feeds pointer state into a running scene that holds one button, then reads the three game
// channels to see what played. The button and the sound component share one object, so a single
// press or release reaches both, and the click count shows whether the button still did its part.
// Clips come either from a bundle written to disk, which exercises the fetch, or straight from the
// player's cache, which leaves the trigger and mode logic alone under test.
class ClickSoundTest : public SoundTest::SoundFixture {
protected:
    ClickSoundTest() {
        runtime.device().screenWidth = 1000;
        runtime.device().screenHeight = 800;
        NoFixedSteps();
        Engine::SceneObject* canvas = UiTest::MakeCanvas("Canvas");
        button = UiTest::MakeImage("Button", canvas, 100, 100, 200, 80)->sceneObject();
        button->AddComponent<Engine::Button>()->onClick().AddListener([this] { ++clicks; });
        sound = button->AddComponent<ClickSound>();
    }

    // Sets the pointer state and runs one frame of 16 ms so that the scene sees it. A click
    // therefore takes two calls, one with the button down and one with it up.
    void Mouse(float x, float y, bool down) {
        runtime.input().mousePosition = Engine::Vector2(x, y);
        runtime.input().mouseButtons[0] = down;
        runtime.Step(0.016f);
    }
    /// Puts a test-owned clip named `name` in the player's cache under the lobby bundle and
    /// `clipName`.
    void CacheLobbyClip(const std::string& clipName, const std::string& name) {
        // The cache is handed a raw pointer, so `owned` has to keep the clip alive while the
        // player may use it. Five seconds outlast the few short frames a test runs, so a clip that
        // started still shows as playing.
        owned.push_back(SoundTest::MakeClip(name, 5.0f));
        player->AddAudioClip("lobby/uiclicksound", clipName, owned.back().get());
    }
    void StopGameChannels() {
        for (std::size_t i = 0; i < 3; ++i) game(i)->Stop();
    }

    Engine::SceneObject* button = nullptr;
    ClickSound* sound = nullptr;
    int clicks = 0;
    std::vector<std::unique_ptr<SoundClip>> owned;
};

TEST_F(ClickSoundTest, ACancelButtonPlaysTheClickClipOfTheLobbySoundBundle) {
    // The bundle also holds a clip called "cancel", so a component that chose its clip by mode
    // would be caught playing that one.
    WriteSoundBundle("lobby/uiclicksound", {{"click", 0.3f}, {"cancel", 0.3f}});
    Initialize({{"lobby/uiclicksound", {}}});
    sound->UISound = UISoundMode::cancel;

    Mouse(150, 130, true);
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));
    Mouse(150, 130, false);
    EXPECT_EQ(clicks, 1);  // the button on the same object still gets its click
    EXPECT_EQ(GameChannels(), (Names{"click", "-", "-"}));
    ASSERT_NE(game(0)->clip().Get(), nullptr);
    EXPECT_EQ(game(0)->clip()->path(), "assets/lobby/uiclicksound/click.wav");
    EXPECT_EQ(player->GetAudioClip("lobby/uiclicksound", "click"), game(0)->clip().Get());
}

TEST_F(ClickSoundTest, TheTriggerPicksWhichPointerEventPlays) {
    CacheLobbyClip("click", "click");
    const struct {
        UIPlaySoundTrigger trigger;
        Names afterPress;
        Names afterRelease;
        Names afterReleaseElsewhere;  // pressed on the button, released off it
    } cases[] = {
        {UIPlaySoundTrigger::PointerClick, {"-", "-", "-"}, {"click", "-", "-"}, {"-", "-", "-"}},
        {UIPlaySoundTrigger::PointerDown, {"click", "-", "-"}, {"click", "-", "-"}, {"click", "-", "-"}},
        {UIPlaySoundTrigger::PointerUp, {"-", "-", "-"}, {"click", "-", "-"}, {"click", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.trigger));
        sound->Trigger = c.trigger;
        Mouse(150, 130, true);
        EXPECT_EQ(GameChannels(), c.afterPress);
        Mouse(150, 130, false);
        EXPECT_EQ(GameChannels(), c.afterRelease);
        StopGameChannels();

        // Press on the button, drag off it with the button held, then release. The release still
        // counts as PointerUp for the pressed object but makes no click, and the PointerDown row
        // shows the sound begun by the press.
        Mouse(150, 130, true);
        Mouse(700, 600, true);
        Mouse(700, 600, false);
        EXPECT_EQ(GameChannels(), c.afterReleaseElsewhere);
        StopGameChannels();
        Mouse(900, 700, false);
    }
}

TEST_F(ClickSoundTest, EveryInterfaceSoundModeAsksForTheClickClipAndOtherCodesForNone) {
    CacheLobbyClip("click", "click");
    CacheLobbyClip("", "unnamed");  // what the clip name "" finds
    CacheLobbyClip("cancel", "cancel");
    // Modes 1 to 4 share one clip, even though a "cancel" clip is cached for mode 3 to find. Codes
    // 0 and 5 lie just outside that range.
    const struct {
        int mode;
        const char* plays;
    } cases[] = {{1, "click"}, {2, "click"}, {3, "click"}, {4, "click"}, {0, "unnamed"}, {5, "unnamed"}};
    Engine::PointerEventData event;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        sound->UISound = static_cast<UISoundMode>(c.mode);
        sound->OnPointerClick(event);
        EXPECT_EQ(GameChannels(), (Names{c.plays, "-", "-"}));
        StopGameChannels();
    }
}

TEST_F(ClickSoundTest, ClicksAreGameSoundsThatNeedAnIdleChannelAndPermission) {
    CacheLobbyClip("click", "click");
    Engine::PointerEventData event;
    // Four requests meet three channels with no frame in between, so the fourth finds none idle
    // and is dropped.
    for (int i = 0; i < 4; ++i) sound->OnPointerClick(event);
    EXPECT_EQ(GameChannels(), (Names{"click", "click", "click"}));
    StopGameChannels();

    player->canPlayGameSound = false;
    sound->OnPointerClick(event);
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));

    // A disabled component receives no pointer events.
    player->canPlayGameSound = true;
    // Permission was given back first, so the silence below comes from the disabled component. The
    // click count is 1 because the earlier calls went straight to the handler and bypassed the
    // button.
    sound->SetEnabled(false);
    Mouse(150, 130, true);
    Mouse(150, 130, false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));
}

}  // namespace
