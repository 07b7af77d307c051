/*
 * Turns a request for a sound by bundle and clip name into playback on a channel. A cached clip
 * goes straight to its channel, while a miss goes through Fetch, whose callback hands the clip to
 * Arrive, and that picks caching and channel by the request's kind. Both routes end in PlayClicp,
 * the one place that sets a clip and starts it. Game sounds first pass through EnsureGameSources
 * and GetIdleSource; music and loop sounds each have one fixed channel, so a new one replaces what
 * was set there.
 */
#include "effects/SoundPlayerManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/Log.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

namespace {

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void SoundPlayerManager::PlayMusic(const std::string& abName, const std::string& clipName) {
    if (Engine::SoundClip* clip = GetAudioClip(abName, clipName)) PlayBgMusic(clip, clipName);
    else Fetch(abName, clipName, Arrival::Music);
}

void SoundPlayerManager::PlayGameSound(const std::string& abName, const std::string& clipName) {
    if (!canPlayGameSound) return;
    if (Engine::SoundClip* clip = GetAudioClip(abName, clipName)) PlaySound(clip, clipName);
    else Fetch(abName, clipName, Arrival::Game);
}

void SoundPlayerManager::PlayLoopGameSound(const std::string& abName, const std::string& clipName) {
    if (Engine::SoundClip* clip = GetAudioClip(abName, clipName)) PlayLoopSound(clip, clipName);
    else Fetch(abName, clipName, Arrival::Loop);
}

void SoundPlayerManager::StopLoopSound() {
    if (loopSound) loopSound->Stop();
}

// Compares the name carried by the clip on each playing channel, not the key it was cached under.
// Both sides are lowered, so "BallOut" stops a clip named "ballout"; channels that are idle or
// hold no clip are passed over.
void SoundPlayerManager::StopSound(const std::string& clipName) {
    const std::string wanted = Lower(clipName);
    for (const SourceRef& source : gameSourceList) {
        if (!source || !source->isPlaying()) continue;
        const ClipRef clip = source->clip();
        if (clip && Lower(clip->name()) == wanted) source->Stop();
    }
}

void SoundPlayerManager::SetMute(bool mute) {
    if (bgAudioSource) bgAudioSource->SetMute(mute);
}

void SoundPlayerManager::IsPlayBgMusic(bool isPlay) {
    if (bgAudioSource) bgAudioSource->SetVolume(isPlay ? 1.0f : 0.0f);
}

void SoundPlayerManager::AddAudioClip(const std::string& abName, const std::string& clipName, ClipRef clip) {
    // Indexing creates the bundle's inner map on first use and overwrites an existing entry, so a
    // repeated arrival replaces the clip instead of adding a second.
    dict[abName][clipName] = std::move(clip);
}

// Uses find so that a lookup never adds empty entries. A stored reference that holds nothing also
// gives null, so callers treat it as a miss and fetch again.
Engine::SoundClip* SoundPlayerManager::GetAudioClip(const std::string& abName, const std::string& clipName) const {
    const auto bundle = dict.find(abName);
    if (bundle == dict.end()) return nullptr;
    const auto entry = bundle->second.find(clipName);
    return entry == bundle->second.end() ? nullptr : entry->second.Get();
}

Engine::AudioSource* SoundPlayerManager::GetIdleSource() const {
    for (const SourceRef& source : gameSourceList)
        if (source && !source->isPlaying()) return source.Get();
    return nullptr;
}

void SoundPlayerManager::PlayBgMusic(ClipRef clip, const std::string& clipName) {
    PlayClicp(bgAudioSource.Get(), std::move(clip), clipName);
}

void SoundPlayerManager::PlayLoopSound(ClipRef clip, const std::string& clipName) {
    PlayClicp(loopSound.Get(), std::move(clip), clipName);
}

void SoundPlayerManager::EnsureGameSources() {
    // One live channel is enough to keep the scene's list as it is. A list with only unset entries
    // counts as empty and is cleared, so the new channels start at index 0; later calls then
    // return here.
    if (std::any_of(gameSourceList.begin(), gameSourceList.end(), [](const SourceRef& s) { return s.Get(); })) return;
    gameSourceList.clear();
    for (int i = 0; i < kDefaultGameSources; ++i) gameSourceList.emplace_back(sceneObject()->AddComponent<Engine::AudioSource>());
    Engine::Log::Info("SoundPlayerManager: the scene set no game sound channels; playing game sounds on " +
                      std::to_string(kDefaultGameSources) + " of its own");
}

void SoundPlayerManager::PlaySound(ClipRef clip, const std::string& clipName) {
    EnsureGameSources();
    if (Engine::AudioSource* source = GetIdleSource()) {
        PlayClicp(source, std::move(clip), clipName);
    } else if (!warnedBusy_) {
        // Never reset, so the warning appears once per player however many sounds are dropped
        // later.
        warnedBusy_ = true;
        Engine::Log::Warning("SoundPlayerManager: every game sound channel is busy; '" + clipName +
                             "' is dropped (and so are later sounds while they are)");
    }
}

void SoundPlayerManager::PlayClicp(Engine::AudioSource* source, ClipRef clip, const std::string& clipName) {
    if (source == nullptr) {
        // A channel the scene did not provide: the sound has nowhere to play.
        Engine::Log::Warning("SoundPlayerManager: no audio channel to play '" + clipName + "'");
        return;
    }
    source->SetClip(std::move(clip));
    source->Play();
}

void SoundPlayerManager::OnBgLoad(ClipRef clip, const std::string& clipName) {
    Arrive(Arrival::Music, curAbName, std::move(clip), clipName);
}

void SoundPlayerManager::OnGameSoundLoad(ClipRef clip, const std::string& clipName) {
    Arrive(Arrival::Game, curAbName, std::move(clip), clipName);
}

void SoundPlayerManager::OnGameLoopSoundLoad(ClipRef clip, const std::string& clipName) {
    Arrive(Arrival::Loop, curAbName, std::move(clip), clipName);
}

void SoundPlayerManager::Dispose() {
    if (bgAudioSource) bgAudioSource->Stop();
    for (const SourceRef& source : gameSourceList)
        if (source && source->isPlaying()) source->Stop();
    MonoSingleton<SoundPlayerManager>::Dispose();
    // Swapping with a temporary hands it the whole map, which is destroyed at the end of the
    // statement, leaving dict empty.
    ClipCache().swap(dict);
}

void SoundPlayerManager::Fetch(const std::string& abName, const std::string& clipName, Arrival kind) {
    curAbName = abName;
    // The arrival may come in a later frame: a player destroyed meanwhile ignores it.
    Engine::Ref<SoundPlayerManager> self(this);
    ResourcesManager::Instance()->GetSoundSync(
        abName, clipName,
        [self, kind, abName](Engine::SoundClip* clip, const std::string& assetName) {
            if (SoundPlayerManager* player = self.Get()) player->Arrive(kind, abName, ClipRef(clip), assetName);
        },
        kRequesterName);
}

void SoundPlayerManager::Arrive(Arrival kind, const std::string& abName, ClipRef clip, const std::string& clipName) {
    switch (kind) {
        case Arrival::Music:
            // The clip is copied into the cache first and moved to the channel afterwards; the
            // other order would cache a moved-from reference.
            AddAudioClip(abName, clipName, clip);
            PlayBgMusic(std::move(clip), clipName);
            break;
        case Arrival::Game:
            AddAudioClip(abName, clipName, clip);
            PlaySound(std::move(clip), clipName);
            break;
        case Arrival::Loop:
            PlayLoopSound(std::move(clip), clipName);
            break;
    }
}

}  // namespace Orvane
