-- The demo as a whole: the screen, the lobby, the settings panel, the server session and
-- the game being played. Games are entered from the lobby's tiles or by the scripted player.
local Connection = require("Start.Lua.Demo.Connection")
local GameContext = require("Start.Lua.Demo.GameContext")
local GameLoader = require("Start.Lua.Demo.GameLoader")
local Lobby = require("Start.Lua.Demo.Lobby")
local Screen = require("Start.Lua.Demo.Screen")
local Settings = require("Start.Lua.Demo.Settings")
local Sound = require("Start.Lua.Demo.Sound")
local Texts = require("Start.Lua.Demo.Texts")
local Ui = require("Start.Lua.Demo.Ui")

local App = {}
App.__index = App

local STATUS_KEYS = {offline = "offline", connecting = "connecting", login = "connecting", ready = "connected"}

local function Log(text) Host.Engine.Debug.Log("demo: " .. text) end
local function LogError(text) Host.Engine.Debug.LogError("demo: " .. text) end

-- The loading screen stays below the demo's canvas; hidden, it costs nothing to draw.
local function HideLoadingScreen()
    local launch = Host.Orvane.UpdateManager.Instance.gameLaunch
    local loading = launch and launch.uiLoading
    if loading ~= nil and not loading:IsNull() then loading.sceneObject:SetActive(false) end
end

function App.Start(options)
    local self = setmetatable({}, App)
    self.options = options
    self.balance = nil
    Texts.Install()
    Sound.Install()
    HideLoadingScreen()
    self.screen = Screen.New({
        back = function() self:BackToLobby() end,
        settings = function() self:OpenSettings() end,
    })
    self:BuildLobby()
    self.connection = Connection.New({
        transport = options.transport,
        address = options.address,
        player = options.player,
        onLogin = function(balance) self:SetBalance(balance) end,
        onState = function(state)
            self.state = state
            self.lobby:SetStatus(STATUS_KEYS[state] or "offline")
        end,
    })
    self.state = "offline"
    self.lobby:SetStatus("offline")
    self.connection:Start()
    Log("lobby ready (" .. options.transport .. ", " .. tostring(options.address or "no server") .. ")")
    return self
end

function App:BuildLobby()
    self.lobby = Lobby.New(self.screen.content, {enter = function(name) self:EnterGame(name) end})
    self.lobby:SetStatus(STATUS_KEYS[self.state or "offline"] or "offline")
end

function App:SetBalance(n)
    self.balance = n
    self.screen:SetBalance(n)
end

function App:OpenSettings()
    if self.settings ~= nil then return end
    Sound.Play("click")
    self.settings = Settings.Open(self.screen.safe, {
        close = function() self:CloseSettings() end,
        language = function(language) self:SetLanguage(language) end,
    })
end

function App:CloseSettings()
    Ui.Destroy(self.settings)
    self.settings = nil
end

-- Switches the language: the lobby is built again (its ShowByLanguage marks pick anew) and
-- every other label follows through TxtCode.
function App:SetLanguage(language)
    Texts.SetLanguage(language)
    self:CloseSettings()
    local visible = self.game == nil
    self.lobby:Destroy()
    self:BuildLobby()
    self.lobby:SetVisible(visible)
    Ui.Relocalize()
    Log("language " .. language)
end

-- Loads (on first entry) and enters a game; onEntered(game) or onEntered(nil, reason).
function App:EnterGame(name, onEntered)
    onEntered = onEntered or function() end
    if self.game ~= nil or self.entering then
        onEntered(nil, "another game is being entered or played")
        return
    end
    self.entering = true
    Sound.Play("click")
    GameLoader.Load(name, function(done, total)
        self.screen:ShowProgress(Texts.Get("downloading") .. " " .. Texts.Get("game_" .. name), done, total)
    end, function(game, err)
        self.entering = false
        self.screen:HideProgress()
        if game == nil then
            LogError(err)
            onEntered(nil, err)
            return
        end
        self.lobby:SetVisible(false)
        local go, root = Ui.Fill(self.screen.content, "Game_" .. name)
        local ctx = GameContext.New(self, name, root)
        self.game, self.gameName, self.gameRoot = game, name, go
        self.screen:SetInGame(true)
        local ok, enterErr = xpcall(game.Enter, debug.traceback, ctx)
        if not ok then
            LogError(name .. ": Game.Enter failed: " .. tostring(enterErr))
            self:BackToLobby()
            onEntered(nil, "Game.Enter failed: " .. tostring(enterErr))
            return
        end
        Log("entered " .. name)
        onEntered(game)
    end)
end

function App:BackToLobby()
    local game = self.game
    if game == nil then return end
    self.game = nil
    local ok, err = xpcall(game.Leave, debug.traceback)
    if not ok then LogError(self.gameName .. ": Game.Leave failed: " .. tostring(err)) end
    Ui.Destroy(self.gameRoot)
    self.gameRoot = nil
    self.screen:SetInGame(false)
    self.lobby:SetVisible(true)
    Log("back in the lobby from " .. tostring(self.gameName))
end

return App
