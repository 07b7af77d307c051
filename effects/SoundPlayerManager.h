#pragma once
// The app's one sound service: background music on one channel, short game and interface
// sounds on a small pool of channels, and one looping game sound on a channel of its own.
//
//   SoundPlayerManager::Instance()->PlayGameSound("game_keno/music", "ballout");
//
// The channels are AudioSource components that the scene gives the player (it must be
// placed in the scene with them, so that Instance() finds it); whether a channel loops
// and its volume are the channel's own settings. Sound clips live in asset bundles and
// are fetched through ResourcesManager::GetSoundSync with the requester name
// "SoundPlayerManger"; the player keeps every clip it fetched for music and game sounds
// in `dict` (bundle name -> clip name -> clip) and plays a cached clip without a fetch.
//
// Playing by name (PlayMusic, PlayGameSound, PlayLoopGameSound): a cached clip plays at
// once; otherwise curAbName is set to the bundle and the clip is fetched, and its arrival
// handler (OnBgLoad, OnGameSoundLoad, OnGameLoopSoundLoad) plays it. Music and game sounds
// are cached on arrival, loop sounds are not. The arrival may come before the fetch call
// returns or in a later frame. Each arriving clip is filed under the bundle it was
// requested from, also when requests for other bundles were made while it was on its way.
// A clip missing from its bundle arrives as none and is set on its channel as none, which
// silences that channel; no error is reported.
//
// Game sounds need an idle channel (the first of gameSourceList, in order, that is not
// playing); a game sound requested while every channel is busy is dropped (the first drop
// is logged as a warning), and so is every game sound while canPlayGameSound is false
// (music and loop sounds are not affected). Channels the scene left unset are skipped; when
// the scene set none at all, the first game sound gives the player kDefaultGameSources
// channels of its own (on its scene object), so that game sounds play without set-up.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class SoundPlayerManager : public MonoSingleton<SoundPlayerManager> {
public:
    using ClipRef = Engine::Ref<Engine::SoundClip>;
    using SourceRef = Engine::Ref<Engine::AudioSource>;
    /// Clip cache: bundle name -> clip name -> clip (names as the scripts give them).
    using ClipCache = std::map<std::string, std::map<std::string, ClipRef>>;

    /// The requester name of every fetch (this spelling is what the resources facade records).
    static constexpr const char* kRequesterName = "SoundPlayerManger";
    /// Game channels the player makes for itself when the scene gives it none.
    static constexpr int kDefaultGameSources = 4;

    /// The music channel.
    SourceRef bgAudioSource;
    /// The channels of game and interface sounds, in the order idle ones are picked.
    std::vector<SourceRef> gameSourceList;
    /// The channel of the looping game sound.
    SourceRef loopSound;
    /// The bundle name of the most recent fetch request.
    std::string curAbName;
    /// The clips fetched so far; grows until Dispose.
    ClipCache dict;
    /// Whether game sounds are played at all.
    bool canPlayGameSound = true;

    // ---- playing by name ----------------------------------------------------------------
    void PlayMusic(const std::string& abName, const std::string& clipName);
    /// Nothing at all while canPlayGameSound is false.
    void PlayGameSound(const std::string& abName, const std::string& clipName);
    void PlayLoopGameSound(const std::string& abName, const std::string& clipName);

    // ---- channel control ------------------------------------------------------------------
    void StopLoopSound();
    /// Stops every game channel playing a clip whose name equals `clipName`, ignoring case.
    void StopSound(const std::string& clipName);
    /// Mutes or unmutes the music channel.
    void SetMute(bool mute);
    /// Music channel volume 1 when `isPlay`, else 0 (the music keeps playing, unheard).
    void IsPlayBgMusic(bool isPlay);

    // ---- cache ------------------------------------------------------------------------------
    /// Stores (or replaces) the clip under the bundle and clip name.
    void AddAudioClip(const std::string& abName, const std::string& clipName, ClipRef clip);
    /// The cached clip, or null when there is none (or it has been freed).
    Engine::SoundClip* GetAudioClip(const std::string& abName, const std::string& clipName) const;

    // ---- playing a given clip ---------------------------------------------------------------
    /// The first game channel, in list order, that is not playing; null when all are busy.
    Engine::AudioSource* GetIdleSource() const;
    void PlayBgMusic(ClipRef clip, const std::string& clipName);
    void PlayLoopSound(ClipRef clip, const std::string& clipName);
    /// On an idle game channel; nothing when every game channel is busy.
    void PlaySound(ClipRef clip, const std::string& clipName);
    /// Sets `clip` (null silences) on `source` and starts it.
    void PlayClicp(Engine::AudioSource* source, ClipRef clip, const std::string& clipName);

    // ---- arrival handlers of fetched clips --------------------------------------------------
    /// Caches under curAbName and plays on the music channel.
    void OnBgLoad(ClipRef clip, const std::string& clipName);
    /// Caches under curAbName and plays on an idle game channel.
    void OnGameSoundLoad(ClipRef clip, const std::string& clipName);
    /// Plays on the loop channel (not cached).
    void OnGameLoopSoundLoad(ClipRef clip, const std::string& clipName);

    /// Stops the music channel and every playing game channel, runs the base tear-down and
    /// empties the cache (releasing its storage).
    void Dispose() override;

private:
    enum class Arrival { Music, Game, Loop };
    /// Gives the player its own game channels when gameSourceList holds no live one.
    void EnsureGameSources();
    bool warnedBusy_ = false;
    /// Fetches the clip through the resources facade; `kind` picks what its arrival does.
    void Fetch(const std::string& abName, const std::string& clipName, Arrival kind);
    /// Caches an arrived clip under the bundle it was requested from, then plays it.
    void Arrive(Arrival kind, const std::string& abName, ClipRef clip, const std::string& clipName);
};

}  // namespace Orvane
