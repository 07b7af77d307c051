#pragma once
// Fixture of the sound tests: a fresh runtime on the silent audio back end, a bundle folder
// with sound bundles written by the test (WAV clips), and a SoundPlayerManager placed in
// the scene with a music channel, three game channels and a looping channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/SoundPlayerManager.h"
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "resources/BundleFixture.h"

namespace SoundTest {

/// A mono 16-bit PCM WAV file of `seconds` of silence at 1000 Hz.
inline std::string SilentWav(float seconds) {
    const auto frames = static_cast<std::uint32_t>(seconds * 1000.0f);
    const auto le = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string w = "RIFF";
    le(w, 36 + frames * 2, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);     // PCM
    le(w, 1, 2);     // mono
    le(w, 1000, 4);  // frames per second
    le(w, 2000, 4);  // bytes per second
    le(w, 2, 2);     // bytes per frame
    le(w, 16, 2);    // bits per sample
    w += "data";
    le(w, frames * 2, 4);
    return w + std::string(frames * 2, '\0');
}

/// A clip owned by the test, named `name`, lasting `seconds`.
inline std::unique_ptr<Engine::SoundClip> MakeClip(const std::string& name, float seconds = 1.0f) {
    return std::make_unique<Engine::SoundClip>("assets/sound/" + name + ".wav", 1, 1000,
                                               std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 0));
}

class SoundFixture : public ResourcesTest::BundleTest {
protected:
    using Player = Orvane::SoundPlayerManager;

    SoundFixture() {
        Engine::SceneObject* root = Engine::SceneObject::Create("SoundPlayer");
        player = root->AddComponent<Player>();
        player->bgAudioSource = Channel(root, "Music", false);
        for (int i = 0; i < 3; ++i) player->gameSourceList.emplace_back(Channel(root, "Game" + std::to_string(i), false));
        player->loopSound = Channel(root, "Loop", true);
    }

    /// Writes bundle `name` holding one WAV sound clip per (clip name, seconds), as
    /// "assets/<name>/<clip>.wav".
    void WriteSoundBundle(const std::string& name, const std::vector<std::pair<std::string, float>>& clips) {
        std::string index = "{\"name\": " + ResourcesTest::Quoted(name) + ", \"assets\": [";
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const std::string entry = "sound/" + clips[i].first + ".wav";
            if (i) index += ", ";
            index += "{\"path\": " + ResourcesTest::Quoted("assets/" + name + "/" + clips[i].first + ".wav") +
                     ", \"kind\": \"sound\", \"entry\": " + ResourcesTest::Quoted(entry) + "}";
            entries.emplace_back(entry, SilentWav(clips[i].second));
        }
        index += "]}";
        entries.emplace_back("bundle.json", index);
        ResourcesTest::WriteZip(folder.path() / name, entries);
    }

    Engine::AudioSource* music() const { return player->bgAudioSource.Get(); }
    Engine::AudioSource* game(std::size_t i) const { return player->gameSourceList.at(i).Get(); }
    Engine::AudioSource* loop() const { return player->loopSound.Get(); }

    /// The name of the clip a channel is playing, "-" when it is not playing and "<none>"
    /// when it plays without a clip.
    static std::string Playing(const Engine::AudioSource* channel) {
        if (!channel->isPlaying()) return "-";
        return channel->clip() ? channel->clip()->name() : "<none>";
    }
    /// Playing() of the three game channels.
    std::vector<std::string> GameChannels() const { return {Playing(game(0)), Playing(game(1)), Playing(game(2))}; }

    Player* player = nullptr;

private:
    static Engine::AudioSource* Channel(Engine::SceneObject* root, const std::string& name, bool loops) {
        auto* source = Engine::SceneObject::Create(name, root->transform())->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        source->SetLoop(loops);
        return source;
    }
};

}  // namespace SoundTest
