-- The lobby: the logo, the connection line, the four game tiles and the language marks
-- (ShowByLanguage shows the one of the current language).
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")
local Assets = require("Start.Lua.Demo.Assets")
local Texts = require("Start.Lua.Demo.Texts")

local Lobby = {}
Lobby.__index = Lobby

Lobby.GAMES = {"slot", "plinko", "keno", "wheel"}

local TILE_COLORS = {
    slot = {0.75, 0.2, 0.3}, plinko = {0.2, 0.5, 0.8}, keno = {0.3, 0.65, 0.3}, wheel = {0.8, 0.55, 0.15},
}

-- handlers.enter(name) starts a game.
function Lobby.New(parent, handlers)
    local self = setmetatable({}, Lobby)
    local go, root = Ui.Fill(parent, "Lobby")
    self.go = go
    local logo = Assets.Lobby("logo")
    if logo then
        Ui.Image(root, "Logo", logo, {anchor = {0.5, 1}, pos = {0, -150}, size = {800, 240}})
    else
        Ui.Text(root, "Logo", "ORVANE", {anchor = {0.5, 1}, pos = {0, -150}, size = {800, 200}}, 150,
                Ui.Color(1, 0.85, 0.3, 1))
    end
    Ui.Text(root, "Welcome", Texts.Get("welcome"), {anchor = {0.5, 1}, pos = {0, -310}, size = {900, 70}}, 50,
            Ui.Color(1, 1, 1, 1), "welcome")
    self.status = Ui.Text(root, "Status", "", {anchor = {0.5, 1}, pos = {0, -380}, size = {900, 50}}, 36,
                          Ui.Color(0.75, 0.8, 0.95, 1))
    -- 2 x 2 tiles of 460 x 460 around the middle.
    for i, name in ipairs(Lobby.GAMES) do
        local column, row = (i - 1) % 2, math.floor((i - 1) / 2)
        local pos = {column == 0 and -250 or 250, row == 0 and 160 or -340}
        local sprite = Assets.Lobby("tile_" .. name)
        local c = TILE_COLORS[name]
        local _, _, tile = Ui.Button(root, "Tile_" .. name, sprite, {anchor = {0.5, 0.5}, pos = pos, size = {460, 460}},
                                     function() handlers.enter(name) end, sprite and nil or Ui.Color(c[1], c[2], c[3], 1))
        Ui.Text(tile, "Name", Texts.Get("game_" .. name), {anchor = {0.5, 0}, pos = {0, 50}, size = {440, 70}}, 54,
                Ui.Color(1, 1, 1, 1), "game_" .. name)
    end
    -- The current language's flag, bottom left: one mark per language, ShowByLanguage picks.
    for _, mark in ipairs({{"en", Host.Language.English}, {"pt", Host.Language.Portuguese}}) do
        local flag = Assets.Lobby("flag_" .. mark[1])
        local _, markGo = Ui.Image(root, "Language_" .. mark[1], flag,
                                   {anchor = {0.5, 0}, pos = {0, 120}, size = {120, 80}},
                                   flag and nil or Ui.Color(0.5, 0.5, 0.5, 1))
        if not flag then
            Ui.Text(markGo.transform, "Code", string.upper(mark[1]), {anchor = {0.5, 0.5}, size = {120, 80}}, 40)
        end
        local show = markGo:AddComponent("ShowByLanguage")
        show.showOnLaungeId = mark[2]
        show.languageId = 1  -- the language when none is stored: English, as Texts.Language says
    end
    return self
end

function Lobby:SetStatus(key)
    if self.status ~= nil and not self.status:IsNull() then self.status.text = Texts.Get(key) end
end

function Lobby:SetVisible(visible) self.go:SetActive(visible) end

function Lobby:Destroy() Ui.Destroy(self.go) end

return Lobby
