-- The settings panel: music and sound toggles and the language switch (English /
-- Portuguese); a change of language rebuilds the lobby through handlers.language(lang).
local Ui = require("Start.Lua.Demo.Ui")
local Assets = require("Start.Lua.Demo.Assets")
local Sound = require("Start.Lua.Demo.Sound")
local Texts = require("Start.Lua.Demo.Texts")

local Settings = {}

local function ToggleSprite(on) return Assets.Lobby(on and "toggle_on" or "toggle_off") end
local function ToggleColor(on, sprite)
    if sprite then return nil end
    return on and Ui.Color(0.3, 0.8, 0.4, 1) or Ui.Color(0.45, 0.45, 0.45, 1)
end

-- One row: a caption and a toggle button showing `get()`, flipped by set(not get()).
local function ToggleRow(panel, name, key, y, get, set)
    Ui.Text(panel, name .. "Caption", Texts.Get(key), {anchor = {0.5, 0.5}, pos = {-110, y}, size = {300, 80}}, 48,
            Ui.Color(1, 1, 1, 1), key)
    local sprite = ToggleSprite(get())
    local image
    local _, _, _, img = Ui.Button(panel, name .. "Toggle", sprite, {anchor = {0.5, 0.5}, pos = {150, y}, size = {160, 80}},
                                   function()
                                       set(not get())
                                       Sound.Play("click")
                                       local s = ToggleSprite(get())
                                       if s then image.sprite = s else image.color = ToggleColor(get(), nil) end
                                   end, ToggleColor(get(), sprite))
    image = img
end

-- Opens the panel over `parent`; returns its object.
function Settings.Open(parent, handlers)
    local dim, go = Ui.Image(parent, "Settings", nil, {anchorMin = {0, 0}, anchorMax = {1, 1}}, Ui.Color(0, 0, 0, 0.6))
    dim.raycastTarget = true
    local sprite = Assets.Common("panel")
    local _, _, panel = Ui.Image(go.transform, "Panel", sprite, {anchor = {0.5, 0.5}, size = {760, 820}},
                                 sprite and nil or Ui.Color(0.15, 0.18, 0.32, 1), true)
    Ui.Text(panel, "Title", Texts.Get("settings"), {anchor = {0.5, 1}, pos = {0, -80}, size = {600, 90}}, 64,
            Ui.Color(1, 0.9, 0.5, 1), "settings")
    ToggleRow(panel, "Music", "music", 200, Sound.MusicOn, Sound.SetMusic)
    ToggleRow(panel, "Sound", "sound", 80, Sound.SoundOn, Sound.SetSound)
    Ui.Text(panel, "LanguageCaption", Texts.Get("language"), {anchor = {0.5, 0.5}, pos = {0, -40}, size = {600, 70}},
            44, Ui.Color(1, 1, 1, 1), "language")
    for i, language in ipairs({"en", "pt"}) do
        local flag = Assets.Lobby("flag_" .. language)
        local _, _, rect = Ui.Button(panel, "Flag_" .. language, flag,
                                     {anchor = {0.5, 0.5}, pos = {i == 1 and -100 or 100, -140}, size = {120, 80}},
                                     function()
                                         Sound.Play("click")
                                         handlers.language(language)
                                     end, flag and nil or Ui.Color(0.5, 0.5, 0.6, 1))
        if not flag then Ui.Text(rect, "Code", string.upper(language), {anchor = {0.5, 0.5}, size = {120, 80}}, 40) end
    end
    local green = Assets.Common("btn_green")
    local _, _, close = Ui.Button(panel, "Close", green, {anchor = {0.5, 0}, pos = {0, 110}, size = {360, 120}},
                                  function()
                                      Sound.Play("click")
                                      handlers.close()
                                  end, green and nil or Ui.Color(0.2, 0.6, 0.3, 1), true)
    Ui.Text(close, "Caption", Texts.Get("close"), {anchor = {0.5, 0.5}, size = {360, 120}}, 52, Ui.Color(1, 1, 1, 1),
            "close")
    return go
end

return Settings
