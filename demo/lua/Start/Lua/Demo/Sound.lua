-- Music and sound effects through the host's sound player, with the settings' two toggles
-- (kept in the local preferences "demo_music" and "demo_sound", 1 on, 0 off).
local E = Host.Engine

local Sound = {}

local BUNDLE = "demo_sound"
local MUSIC = "music_lobby"

local player = nil

local function Enabled(key) return E.PlayerPrefs.GetInt(key, 1) == 1 end

-- Gives the player its music channel (a looping source) and starts the music when it is on.
function Sound.Install()
    local go = E.SceneObject("DemoSound")
    E.SceneObject.DontDestroyOnLoad(go)
    local music = go:AddComponent("AudioSource")
    music.loop = true
    player = Host.Orvane.SoundPlayerManager.Instance
    player.bgAudioSource = music
    player.canPlayGameSound = Enabled("demo_sound")
    player:PlayMusic(BUNDLE, MUSIC)
    player:IsPlayBgMusic(Enabled("demo_music"))
end

function Sound.MusicOn() return Enabled("demo_music") end
function Sound.SoundOn() return Enabled("demo_sound") end

function Sound.SetMusic(on)
    E.PlayerPrefs.SetInt("demo_music", on and 1 or 0)
    E.PlayerPrefs.Save()
    if player then player:IsPlayBgMusic(on) end
end

function Sound.SetSound(on)
    E.PlayerPrefs.SetInt("demo_sound", on and 1 or 0)
    E.PlayerPrefs.Save()
    if player then player.canPlayGameSound = on end
end

-- A sound effect of demo_sound (nothing while sounds are off).
function Sound.Play(name)
    if player then player:PlayGameSound(BUNDLE, name) end
end

return Sound
