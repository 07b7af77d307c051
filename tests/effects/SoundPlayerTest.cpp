// The sound player: fetching through the resources facade and its clip cache, the channel
// pool, the music channel's settings, tear-down, and the surface scripts and scene
// templates use.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "effects/ClickSound.h"
#include "effects/EffectsTypes.h"
#include "effects/SoundWaveEffect.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaEnv.h"
#include "support/Wait.h"

namespace {

using Engine::LogLevel;
using Engine::ScopedLogCapture;
using Engine::SoundClip;
using Names = std::vector<std::string>;

// The tests call the player and then look at its channels: GameChannels() gives the clip name for
// each game channel, or "-" for an idle one. Clips come either from a bundle on disk, which
// exercises fetching, or through Cache(), which leaves bundles out of the test.
class SoundPlayerTest : public SoundTest::SoundFixture {
protected:
    void SetUp() override {
        // The numbers are clip lengths in seconds, and the tests that step time depend on them.
        // With the manifest from Initialize a fetch is answered within the call, so tests can
        // check a channel straight after a Play call.
        WriteSoundBundle("game/sfx", {{"win", 1.0f}, {"spin", 0.5f}, {"theme", 2.0f}, {"coin", 0.5f}, {"reel", 0.5f}});
        Initialize({{"game/sfx", {}}});
    }
    /// Test-owned clips put in the cache under bundle "ui".
    SoundClip* Cache(const std::string& name, float seconds = 1.0f) {
        // The vector holds pointers, so a clip stays at its address when the vector grows, and the
        // returned pointer is good for the whole test.
        owned.push_back(SoundTest::MakeClip(name, seconds));
        player->AddAudioClip("ui", name, owned.back().get());
        return owned.back().get();
    }
    std::vector<std::unique_ptr<SoundClip>> owned;
};

TEST_F(SoundPlayerTest, GameSoundIsFetchedFromItsBundleOnceAndThenPlayedFromTheCache) {
    player->PlayGameSound("game/sfx", "win");
    EXPECT_EQ(GameChannels(), (Names{"win", "-", "-"}));
    EXPECT_EQ(player->curAbName, "game/sfx");
    // The requester's name is compared letter for letter, in this spelling.
    EXPECT_EQ(Requesters("game/sfx"), (Names{"SoundPlayerManger"}));
    SoundClip* fetched = player->GetAudioClip("game/sfx", "win");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->path(), "assets/game/sfx/win.wav");
    EXPECT_EQ(game(0)->clip().Get(), fetched);

    // A marker no fetch would write: if the second play went back to the bundle, the field would
    // read "game/sfx" again.
    player->curAbName = "no fetch since";  // every fetch sets it
    player->PlayGameSound("game/sfx", "win");
    // No time has passed, so the first channel is still busy and the same clip starts on the next
    // one as well.
    EXPECT_EQ(GameChannels(), (Names{"win", "win", "-"}));
    EXPECT_EQ(game(1)->clip().Get(), fetched);
    EXPECT_EQ(player->curAbName, "no fetch since");
}

TEST_F(SoundPlayerTest, LoopSoundPlaysAClipThatAGameSoundCached) {
    player->PlayGameSound("game/sfx", "spin");
    SoundClip* cached = player->GetAudioClip("game/sfx", "spin");
    ASSERT_NE(cached, nullptr);
    // Cleared so that a fetch by the loop call below would show.
    player->curAbName.clear();

    player->PlayLoopGameSound("game/sfx", "spin");
    EXPECT_EQ(loop()->clip().Get(), cached);
    EXPECT_TRUE(loop()->isPlaying());
    EXPECT_EQ(player->curAbName, "");  // answered from the cache
    runtime.StepFrames(10, 0.1f);      // twice the clip's length: the loop channel goes on
    EXPECT_TRUE(loop()->isPlaying());
    // The game sound of the same clip, 0.5 s long, ended during the 1 s stepped above, while the
    // loop channel started over.
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));

    player->StopLoopSound();
    EXPECT_FALSE(loop()->isPlaying());
}

TEST_F(SoundPlayerTest, FetchedClipsPlayOnTheirKindsChannelAndOnlyLoopSoundsStayUncached) {
    using Play = void (SoundTest::SoundFixture::Player::*)(const std::string&, const std::string&);
    const struct {
        Play play;
        const char* clip;
        // The codes are local to this table and are turned into channels inside the loop.
        int channel;  // -1 music, 0 first game channel, 9 loop
        bool cached;
    } cases[] = {
        {&Player::PlayMusic, "theme", -1, true},
        {&Player::PlayGameSound, "coin", 0, true},
        {&Player::PlayLoopGameSound, "reel", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        (player->*c.play)("game/sfx", c.clip);
        Engine::AudioSource* channel = c.channel < 0 ? music() : c.channel == 9 ? loop() : game(0);
        EXPECT_EQ(Playing(channel), c.clip);
        // PlayLoopGameSound looks in the cache but does not add to it: "reel" is playing here, yet
        // GetAudioClip finds nothing.
        EXPECT_EQ(player->GetAudioClip("game/sfx", c.clip) != nullptr, c.cached);
    }
    EXPECT_EQ(GameChannels(), (Names{"coin", "-", "-"}));
}

TEST_F(SoundPlayerTest, AMissingClipArrivesAsNoneAndSilencesItsChannelWithoutAnErrorOfItsOwn) {
    // Both channels are started first, so that the silence checked below is the effect of the
    // missing clip and not just the initial state.
    player->PlayMusic("game/sfx", "theme");
    player->PlayLoopGameSound("game/sfx", "reel");
    ASSERT_EQ(Playing(music()), "theme");
    ScopedLogCapture log;
    player->PlayMusic("game/sfx", "nothing");
    player->PlayLoopGameSound("game/sfx", "nothing");
    player->PlayGameSound("game/sfx", "nothing");
    // The empty result replaces the old clip. A failed request therefore ends the music that was
    // playing instead of leaving it on.
    EXPECT_EQ(music()->clip().Get(), nullptr);
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_EQ(loop()->clip().Get(), nullptr);
    EXPECT_FALSE(loop()->isPlaying());
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));
    EXPECT_EQ(game(0)->clip().Get(), nullptr);
    EXPECT_EQ(player->GetAudioClip("game/sfx", "nothing"), nullptr);
    // The only lines are the bundle's own report of the missing asset; the player adds none.
    EXPECT_EQ(log.Count(LogLevel::Error), log.Count(LogLevel::Error, "game/sfx加载资源nothing失败"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SoundPlayerTest, AClipArrivingInALaterFrameIsFiledUnderTheBundleItWasRequestedFrom) {
    // Without a build manifest the bundles load asynchronously: both clips arrive later.
    Mgr::Reset();
    WriteSoundBundle("game/a", {{"x", 1.0f}});
    WriteSoundBundle("game/b", {{"y", 1.0f}});
    ScopedLogCapture log;
    player->PlayGameSound("game/a", "x");
    player->PlayGameSound("game/b", "y");
    // Both requests are under way and the field already names the second bundle. A clip filed by
    // this field on arrival would put "x" under "game/b", which the checks at the end rule out.
    EXPECT_EQ(player->curAbName, "game/b");
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));

    TestSupport::StepUntil([&] { return game(0)->isPlaying() && game(1)->isPlaying(); }, [&] {
        // The step is tiny so that waiting uses up little game time: a clip of 1 s lasts 1000 such
        // steps and is still playing when the other one arrives.
        runtime.Step(0.001f);
        Mgr::Update();
    });
    Names playing = GameChannels();
    // Either bundle may finish first and take channel 0, so the order is removed before comparing.
    // "-" sorts before letters.
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (Names{"-", "x", "y"}));
    ASSERT_NE(player->GetAudioClip("game/a", "x"), nullptr);
    EXPECT_EQ(player->GetAudioClip("game/a", "x")->path(), "assets/game/a/x.wav");
    EXPECT_EQ(player->GetAudioClip("game/b", "x"), nullptr);
    EXPECT_NE(player->GetAudioClip("game/b", "y"), nullptr);
}

TEST_F(SoundPlayerTest, StopSoundStopsTheGameChannelsPlayingTheNamedClipInAnyCase) {
    SoundClip* win = Cache("win");
    SoundClip* lose = Cache("lose");
    // Differs from "win" only in case and is a separate cache entry, so StopSound has to match two
    // different clips with one name.
    SoundClip* winUpper = Cache("Win");
    player->PlaySound(win, "win");
    player->PlaySound(lose, "lose");
    player->PlaySound(winUpper, "Win");
    player->PlayBgMusic(win, "win");
    player->PlayLoopSound(win, "win");
    ASSERT_EQ(GameChannels(), (Names{"win", "lose", "Win"}));

    player->StopSound("WIN");
    EXPECT_EQ(GameChannels(), (Names{"-", "lose", "-"}));
    EXPECT_EQ(Playing(music()), "win");  // music and loop channels are not game channels
    EXPECT_EQ(Playing(loop()), "win");
    // Part of a name is not enough: the whole name must match, apart from case.
    player->StopSound("los");
    EXPECT_EQ(GameChannels(), (Names{"-", "lose", "-"}));
}

TEST_F(SoundPlayerTest, AGameSoundWhileEveryGameChannelIsBusyIsDropped) {
    // Shorter than the others, so that exactly one channel falls idle in the step below.
    Cache("a", 0.5f);
    Cache("b");
    Cache("c");
    Cache("d");
    for (const char* name : {"a", "b", "c"}) player->PlayGameSound("ui", name);
    EXPECT_EQ(GameChannels(), (Names{"a", "b", "c"}));
    EXPECT_EQ(player->GetIdleSource(), nullptr);

    player->PlayGameSound("ui", "d");
    // The sound is dropped, not queued: channel 0 is idle once "a" has ended, and "d" plays only
    // after it is asked for again.
    EXPECT_EQ(GameChannels(), (Names{"a", "b", "c"}));

    // 0.6 s passes: "a" (0.5 s) is over, while "b" and "c" (1 s) still hold their channels.
    runtime.StepFrames(6, 0.1f);  // "a" has ended
    EXPECT_EQ(player->GetIdleSource(), game(0));
    player->PlayGameSound("ui", "d");
    EXPECT_EQ(GameChannels(), (Names{"d", "b", "c"}));
}

TEST_F(SoundPlayerTest, APlayerWithoutGameChannelsPlaysOnItsOwnAndBusyDropsAreWarnedOnce) {
    player->gameSourceList.clear();  // a scene that set none
    ScopedLogCapture log;
    Cache("a");
    player->PlayGameSound("ui", "a");
    // The channels are made by the first game sound that finds the list empty, and that same sound
    // already plays on the first of them.
    ASSERT_EQ(player->gameSourceList.size(), static_cast<std::size_t>(Player::kDefaultGameSources));
    EXPECT_TRUE(player->gameSourceList[0]->isPlaying());
    EXPECT_EQ(player->gameSourceList[0]->clip()->name(), "a");
    // Together with the call above this makes kDefaultGameSources + 2 plays with no time passing.
    // The last two find no idle channel, yet only one warning is logged.
    for (int i = 1; i < Player::kDefaultGameSources + 2; ++i) player->PlayGameSound("ui", "a");
    EXPECT_EQ(log.Count(LogLevel::Warning, "every game sound channel is busy"), 1u);
}

TEST_F(SoundPlayerTest, SwitchingGameSoundsOffIgnoresOnlyGameSounds) {
    Cache("click");
    Cache("theme");
    Cache("reel");
    player->canPlayGameSound = false;
    player->PlayGameSound("ui", "click");
    // The switch is checked before the cache and the bundle, so curAbName stays empty and the clip
    // is not cached for later either.
    player->PlayGameSound("game/sfx", "win");  // not cached: not even fetched
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));
    EXPECT_EQ(player->curAbName, "");
    EXPECT_EQ(player->GetAudioClip("game/sfx", "win"), nullptr);

    // Music and loop sounds don't consult the switch, which is still off here.
    player->PlayMusic("ui", "theme");
    player->PlayLoopGameSound("ui", "reel");
    EXPECT_EQ(Playing(music()), "theme");
    EXPECT_EQ(Playing(loop()), "reel");

    player->canPlayGameSound = true;
    player->PlayGameSound("ui", "click");
    EXPECT_EQ(GameChannels(), (Names{"click", "-", "-"}));
}

TEST_F(SoundPlayerTest, MusicCanBeTurnedDownToSilenceAndMutedWhileItKeepsPlaying) {
    // Long enough to outlast the 0.5 s stepped below, so the music is still playing when its
    // volume comes back.
    Cache("theme", 2.0f);
    Cache("click");
    player->PlayMusic("ui", "theme");
    player->PlayGameSound("ui", "click");
    // Reads the volume the audio back end holds for the voice, not the property on the source, so
    // the checks cover what is really output.
    const auto heard = [](const Engine::AudioSource* s) {
        return Engine::AudioSystem::Current().backend().Volume(s->voice());
    };

    player->IsPlayBgMusic(false);
    runtime.StepFrames(5, 0.1f);
    EXPECT_EQ(Playing(music()), "theme");
    EXPECT_FLOAT_EQ(music()->volume(), 0.0f);
    EXPECT_FLOAT_EQ(heard(music()), 0.0f);
    // Turning the music down leaves the game channels at full volume.
    EXPECT_FLOAT_EQ(heard(game(0)), 1.0f);
    player->IsPlayBgMusic(true);
    EXPECT_FLOAT_EQ(music()->volume(), 1.0f);
    // No step runs between the call and this read, so a changed setting has to reach the voice at
    // once.
    EXPECT_FLOAT_EQ(heard(music()), 1.0f);

    // Mute is separate from volume: it silences the voice while the clip goes on, and lifting it
    // brings back the former level without setting the volume again.
    player->SetMute(true);
    EXPECT_TRUE(music()->mute());
    EXPECT_FALSE(game(0)->mute());
    EXPECT_EQ(Playing(music()), "theme");
    EXPECT_FLOAT_EQ(heard(music()), 0.0f);
    player->SetMute(false);
    EXPECT_FLOAT_EQ(heard(music()), 1.0f);
}

TEST_F(SoundPlayerTest, TearDownStopsMusicAndGameChannelsAndEmptiesTheCache) {
    SoundClip* theme = Cache("theme");
    SoundClip* click = Cache("click");
    player->PlayBgMusic(theme, "theme");
    player->PlaySound(click, "click");
    // The same clip is put on a second channel, so tear-down has to stop more than the first one.
    player->PlaySound(click, "click");
    player->PlayLoopSound(click, "click");

    player->DestroySelf();  // runs the player's own Dispose
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_EQ(GameChannels(), (Names{"-", "-", "-"}));
    EXPECT_TRUE(loop()->isPlaying());  // the loop channel is left to its owner
    EXPECT_TRUE(player->dict.empty());
    EXPECT_EQ(player->GetAudioClip("ui", "theme"), nullptr);
    // After tear-down there is no current player, so CurrentInstance() gives null and not the old
    // object.
    EXPECT_EQ(Player::CurrentInstance(), nullptr);
}

TEST_F(SoundPlayerTest, ScriptsDriveThePlayerByItsNames) {
    Orvane::RegisterEffectsTypes();
    Orvane::RegisterEffectsTypes();  // idempotent
    // Created after the types are registered, since the script reaches them through Host.Orvane.
    auto env = Orvane::LuaEnv::Create();
    ASSERT_NE(env, nullptr);
    try {
        // Lua lists count from 1, so gameSourceList[1] is game(0). PlayClicp puts "win" on the
        // third channel too, which makes StopSound("WIN") stop two channels at once.
        env->DoString(R"lua(
        local m = Host.Orvane.SoundPlayerManager.Instance
        assert(m.canPlayGameSound == true and #m.gameSourceList == 3)
        assert(m:GetIdleSource() == m.gameSourceList[1])
        m:PlayGameSound("game/sfx", "win")
        assert(m.gameSourceList[1].isPlaying and m.gameSourceList[1].clip.name == "win")
        assert(m:GetIdleSource() == m.gameSourceList[2])
        m:PlayClicp(m.gameSourceList[3], m.gameSourceList[1].clip, "win")
        m:StopSound("WIN")
        assert(not m.gameSourceList[1].isPlaying and not m.gameSourceList[3].isPlaying)
        m:PlayMusic("game/sfx", "theme")
        m:IsPlayBgMusic(false)
        m:SetMute(true)
        assert(m.bgAudioSource.isPlaying and m.bgAudioSource.volume == 0 and m.bgAudioSource.mute)
        m:PlayLoopGameSound("game/sfx", "reel")
        assert(m.loopSound.isPlaying)
        m:StopLoopSound()
        assert(not m.loopSound.isPlaying)
        m.canPlayGameSound = false
        assert(Host.Orvane.UISoundMode.click == 1 and Host.Orvane.UISoundMode.cancel == 3)
        assert(Host.Orvane.UISoundMode.close == 4 and Host.Orvane.UIPlaySoundTrigger.PointerDown == 1)
        assert(Host.Orvane.UIPlaySoundTrigger.PointerUp == 4)
        m:Dispose()
        assert(not m.bgAudioSource.isPlaying)
    )lua",
                      "sound");
    } catch (const std::exception& e) {
        // A failed assert in the script arrives as an exception. Reporting it here shows its
        // message, and the checks below still run.
        ADD_FAILURE() << e.what();
    }
    // The script's last write to the switch is seen from C++: both sides work on the same player,
    // and Dispose doesn't reset it.
    EXPECT_FALSE(player->canPlayGameSound);
    EXPECT_TRUE(player->dict.empty());
}

// Scene templates hold the player with its channels and the sound components with their codes.
class SoundTemplateTest : public EngineTest::RuntimeTest {
protected:
    // The template names its components by type, so the types must be known before a document is
    // validated or instantiated.
    void SetUp() override { Orvane::RegisterEffectsTypes(); }
};

TEST_F(SoundTemplateTest, ASceneTemplateHoldsThePlayerItsChannelsAndTheSoundComponents) {
    // The player's refs name children that come later in the document, so they can be resolved
    // only once those children are known. Types appear both with the Host.Orvane prefix and
    // without it, and enum values both as numbers and as names.
    constexpr const char* kScene = R"({
      "name": "Sound",
      "components": [{"type": "SoundPlayerManager",
                      "bgAudioSource": {"ref": "Music", "component": "AudioSource"},
                      "gameSourceList": [{"ref": "Game0", "component": "AudioSource"},
                                         {"ref": "Game1", "component": "AudioSource"}],
                      "loopSound": {"ref": "Loop", "component": "AudioSource"},
                      "canPlayGameSound": false}],
      "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true}]},
        {"name": "Game0", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "Game1", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true}]},
        {"name": "Button", "rect": true,
         "components": [{"type": "Host.Orvane.ClickSound", "Trigger": "PointerUp", "UISound": 3}]},
        {"name": "Close", "rect": true, "components": [{"type": "ClickSound", "UISound": "close"}]},
        {"name": "Wave", "rect": true, "components": [{"type": "SoundWaveEffect"}]}
      ]
    })";
    const auto doc = Engine::TemplateDocument::Parse(kScene, "sound");
    // Validate returns its complaints as a list; an empty one means that the types, fields and
    // refs were accepted.
    EXPECT_EQ(doc->Validate(), (std::vector<std::string>{}));
    Engine::SceneObject* root = Engine::Instantiate(*doc);
    ASSERT_NE(root, nullptr);

    auto* player = Orvane::SoundPlayerManager::Instance();
    // The player made from the template registers itself as the instance, so other code finds this
    // one.
    EXPECT_EQ(player, root->GetComponent<Orvane::SoundPlayerManager>());
    // Looks a channel up by its child's name, independently of the refs, to compare with what the
    // refs resolved to.
    const auto channel = [&](const char* name) {
        return root->transform()->Find(name)->sceneObject()->GetComponent<Engine::AudioSource>();
    };
    EXPECT_EQ(player->bgAudioSource.Get(), channel("Music"));
    // The list has the template's two channels and is not filled up to the default number.
    ASSERT_EQ(player->gameSourceList.size(), 2u);
    EXPECT_EQ(player->gameSourceList[1].Get(), channel("Game1"));
    EXPECT_EQ(player->loopSound.Get(), channel("Loop"));
    EXPECT_FALSE(player->canPlayGameSound);
    EXPECT_TRUE(player->dict.empty());

    const auto* button = root->transform()->Find("Button")->sceneObject()->GetComponent<Orvane::ClickSound>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Trigger, Orvane::UIPlaySoundTrigger::PointerUp);
    // Given as the number 3 in the template, while the trigger above was given by name.
    EXPECT_EQ(button->UISound, Orvane::UISoundMode::cancel);
    const auto* close = root->transform()->Find("Close")->sceneObject()->GetComponent<Orvane::ClickSound>();
    ASSERT_NE(close, nullptr);
    // The template sets no trigger for this button, so this is the component's default.
    EXPECT_EQ(close->Trigger, Orvane::UIPlaySoundTrigger::PointerClick);
    EXPECT_EQ(close->UISound, Orvane::UISoundMode::close);
    EXPECT_NE(root->transform()->Find("Wave")->sceneObject()->GetComponent<Orvane::SoundWaveEffect>(), nullptr);
}

}  // namespace
