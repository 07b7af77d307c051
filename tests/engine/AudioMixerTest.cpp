// The SDL2_mixer back end on SDL's dummy audio driver (no sound card needed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace EngineTest {
namespace {

using Engine::AudioSource;
using Engine::AudioSystem;
using Engine::SceneObject;
using Engine::SoundClip;

/// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may not survive a change to the environment.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    // A variable that was absent before is removed again, not left set to an empty string, which a
    // reader of the environment could tell apart.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

struct AudioMixerTest : RuntimeTest {
    void SetUp() override {
        Engine::ScopedLogCapture cap;
        // A skip raised in SetUp also keeps the test body from running, so the tests can assume
        // the mixer is open.
        if (!AudioSystem::Current().UseSdlMixer())
            GTEST_SKIP() << "SDL2_mixer could not open the dummy audio device";
    }
    AudioSource* MakeSource(SoundClip& clip, bool loop) {
        auto* s = SceneObject::Create("Channel")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->SetLoop(loop);
        s->SetClip(&clip);
        return s;
    }

    // As a member this is set while the fixture is constructed, before SetUp opens the device, and
    // it is restored when the fixture is destroyed.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    // Ten seconds of a 22.05 kHz mono tone: converted to the device's format on Play.
    std::unique_ptr<SoundClip> clip = [] {
        std::vector<std::int16_t> pcm(220500);
        // A sawtooth that repeats every 100 samples: it climbs from -15000 at i = 0 to 14700 at i
        // = 99, which stays within 16 bits.
        for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i % 100) * 300 - 15000);
        return std::make_unique<SoundClip>("assets/sound/tone.wav", 1, 22050, std::move(pcm));
    }();
};

TEST_F(AudioMixerTest, PlaysStopsAndMapsVolumeOnMixerChannels) {
    Engine::AudioBackend& backend = AudioSystem::Current().backend();
    EXPECT_EQ(backend.name(), "sdl-mixer");
    AudioSource* source = MakeSource(*clip, false);
    source->SetVolume(0.5f);
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    // SDL2_mixer holds volume as an integer from 0 to 128, so a value read back may be off by up
    // to one step of 1/128.
    EXPECT_NEAR(backend.Volume(source->voice()), 0.5f, 1.0f / 128);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(backend.Volume(source->voice()), 0.0f);
    source->SetMute(false);
    EXPECT_NEAR(backend.Volume(source->voice()), 0.5f, 1.0f / 128);
    runtime.StepFrames(3, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioMixerTest, MoreSourcesThanChannelsAllPlay) {
    std::vector<AudioSource*> sources;
    // Forty is well above the eight channels SDL2_mixer allocates by default, and the ten-second
    // clip outlasts the single 0.02 s step, so even the non-looping half must still be playing.
    for (int i = 0; i < 40; ++i) sources.push_back(MakeSource(*clip, i % 2 == 0));
    for (AudioSource* s : sources) s->Play();
    runtime.Step(0.02f);
    for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
    AudioSystem::Current().UseSilent();  // closes the device
    for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace EngineTest
