// Audio sources on the silent back end: the playing state machine that headless runs rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/templates/Instantiate.h"

namespace EngineTest {
namespace {

using Engine::AudioSource;
using Engine::AudioSystem;
using Engine::SceneObject;
using Engine::SoundClip;

/// A mono clip of `seconds` at 1000 Hz.
std::unique_ptr<SoundClip> MakeClip(const char* name, float seconds) {
    // At 1000 Hz one sample is one millisecond, so 0.5 s gives 500 samples; rounding keeps a
    // product just under a whole number from losing a sample.
    const auto samples = static_cast<std::size_t>(std::lround(seconds * 1000.0f));
    return std::make_unique<SoundClip>(std::string("assets/sound/") + name + ".wav", 1, 1000,
                                       std::vector<std::int16_t>(samples, 0));
}

// Gives each test one source with the one-second clip set and playOnAwake off, so nothing sounds
// until the test calls Play. The fixture owns the clips, while the source belongs to its scene
// object and is only pointed to here.
struct AudioSourceTest : RuntimeTest {
    void SetUp() override {
        source = SceneObject::Create("Channel")->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->SetClip(oneSecond.get());
    }
    // Asks the back end for the voice's volume, not the source for its setting, so the effect of
    // mute shows here while volume() stays unchanged.
    float HeardVolume() const { return AudioSystem::Current().backend().Volume(source->voice()); }

    std::unique_ptr<SoundClip> oneSecond = MakeClip("one", 1.0f);
    std::unique_ptr<SoundClip> halfSecond = MakeClip("half", 0.5f);
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, SilentIsTheDefaultBackend) { EXPECT_EQ(AudioSystem::Current().backend().name(), "silent"); }

TEST_F(AudioSourceTest, NonLoopingClipStopsAfterItsLengthOfFrames) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // Three steps reach 0.75 s and the fourth reaches 1.0 s, where the voice ends and time() goes
    // back to 0. Steps of 0.25 are exact in binary, so rounding plays no part.
    runtime.StepFrames(3, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.75f, 1e-5);
    runtime.Step(0.25f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, FrameTimesThatSumToTheLengthInFloatStillEndIt) {
    // 0.1 has no exact binary form, so ten steps need not add up to exactly 1; the voice must
    // still be over by the tenth frame.
    source->Play();
    runtime.StepFrames(10, 0.1f);  // 0.1f x 10 falls just short of 1 in float
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, RealTimeCountsNotScaledTime) {
    // A scale of zero freezes scaled time, so the clip can end after 4 x 0.25 s only if the voice
    // advances by unscaled frame time.
    Engine::Time::SetTimeScale(0.0f);
    source->Play();
    runtime.StepFrames(4, 0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipPlaysOnAndWraps) {
    source->SetLoop(true);
    source->Play();
    // Five steps make 1.25 s, one whole pass plus 0.25 s, so time() reports the position within
    // the pass and not the total.
    runtime.StepFrames(5, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-4);
    // Forty more steps are exactly ten passes, which leaves the position at 0.25 s again.
    runtime.StepFrames(40, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    // Turning the loop off while playing (at 0.25 s) lets the current pass end it.
    source->SetLoop(false);
    // From 0.25 s, two steps reach 0.75 s and the third reaches the end at 1.0 s, now without
    // wrapping.
    runtime.StepFrames(2, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    runtime.Step(0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, StopAndReplayStartFromTheBeginning) {
    source->Play();
    // Stops halfway so that a kept position would show: resuming from 0.5 s, the three steps after
    // the replay would run past the end.
    runtime.StepFrames(2, 0.25f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    runtime.StepFrames(3, 0.25f);
    EXPECT_TRUE(source->isPlaying());  // a whole second again after the replay
    // Play while playing restarts.
    source->Play();
    // The voice was already at 0.75 s, so without a restart the first of these steps would end it.
    runtime.StepFrames(3, 0.25f);
    EXPECT_TRUE(source->isPlaying());
    runtime.Step(0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
    // Pairs of the volume passed in and the volume kept. NaN needs its own case because it fails
    // every comparison, so a plain clamp would let it through; here it has to become 0.
    const struct {
        float in;
        float kept;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        source->SetVolume(c.in);
        EXPECT_FLOAT_EQ(source->volume(), c.kept) << "volume " << c.in;
    }
}

TEST_F(AudioSourceTest, MuteAndVolumeReachThePlayingVoice) {
    source->SetVolume(0.4f);
    source->Play();
    EXPECT_FLOAT_EQ(HeardVolume(), 0.4f);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(HeardVolume(), 0.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_TRUE(source->isPlaying());  // muted is still playing
    // A volume set during mute is stored but not heard; the unmute below applies 0.8, not the 0.4
    // in force when the mute began.
    source->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(HeardVolume(), 0.0f);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(HeardVolume(), 0.8f);
    source->SetVolume(0.0f);  // volume 0 leaves the music playing
    EXPECT_TRUE(source->isPlaying());
    // A muted source starts muted.
    source->SetMute(true);
    source->SetVolume(1.0f);
    source->Play();
    EXPECT_FLOAT_EQ(HeardVolume(), 0.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndTheNextPlayUsesTheNewLength) {
    source->Play();
    // Setting the clip already in use must not interrupt it, so callers may assign it again
    // freely.
    source->SetClip(oneSecond.get());  // the same clip: no change
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(halfSecond.get());
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    runtime.Step(0.25f);
    EXPECT_TRUE(source->isPlaying());
    // The second step reaches 0.5 s, the end of the new clip; the old one-second length would keep
    // the voice going.
    runtime.Step(0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, NoClipFallsSilent) {
    source->Play();
    // Clearing the clip during playback stops the voice at once, and Play without a clip then does
    // nothing.
    source->SetClip(nullptr);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    // A freed clip also silences the next Play.
    source->SetClip(halfSecond.get());
    // The source does not own its clip, so it has to notice that the clip is gone and not play
    // through a dangling pointer.
    halfSecond.reset();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlayAndDisablingStops) {
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // The capture starts after the source is disabled, so the single warning counted below comes
    // from the Play call.
    Engine::ScopedLogCapture cap;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(cap.Count(Engine::LogLevel::Warning, "disabled audio source"), 1u);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenTheSourceBecomesEnabled) {
    SceneObject* object = SceneObject::Create("Music");
    // The object is made inactive before the component is added, so the clip can be set before the
    // source first becomes enabled. playOnAwake is left at its default here, and activation alone
    // starts the sound.
    object->SetActive(false);
    auto* music = object->AddComponent<AudioSource>();
    music->SetClip(oneSecond.get());
    EXPECT_FALSE(music->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSourceTest, ReplacingTheBackendEndsEveryVoice) {
    // Looping rules out the clip's own end as the reason the voice stops.
    source->SetLoop(true);
    source->Play();
    // The silent back end is already in use, yet choosing it again still ends the voices; the next
    // Play then starts a new one.
    AudioSystem::Current().UseSilent();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, SourcesPlayIndependently) {
    auto* other = SceneObject::Create("Other")->AddComponent<AudioSource>();
    other->SetClip(halfSecond.get());
    source->Play();
    other->Play();
    // Half a second is the whole of the other clip but only half of the first, so just one of the
    // two voices ends.
    runtime.Step(0.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(other->isPlaying());
    other->Play();
    // Stopping one source must leave the voice just restarted on the other alone.
    source->Stop();
    EXPECT_TRUE(other->isPlaying());
}

TEST_F(AudioSourceTest, ChannelsComeFromTemplates) {
    // The volume of 3 is out of range on purpose: values read from a template are clamped just as
    // those given to SetVolume are, so 1 is expected.
    auto doc = Engine::TemplateDocument::Parse(R"({"name": "Sound", "components": [
        {"type": "AudioSource", "loop": true, "mute": true, "volume": 3, "playOnAwake": false}]})",
                                               "ui/sound");
    auto* channel = Engine::Instantiate(*doc)->GetComponent<AudioSource>();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->loop());
    EXPECT_TRUE(channel->mute());
    EXPECT_FLOAT_EQ(channel->volume(), 1.0f);
    EXPECT_FALSE(channel->playOnAwake);
}

}  // namespace
}  // namespace EngineTest
