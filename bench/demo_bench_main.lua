-- The demo's main module as the demo benchmark (bench/demo_bench.cpp) runs it: the demo's own
-- App (screen, lobby, server session, games) without the scripted player, in two ways:
--   (no switches)                      the frame benchmark moves between scenes through
--                                      BenchScene and follows the log lines "bench: ...";
--   -- --bench-rounds N --player ID    plays N rounds in turns of PER_VISIT rounds per game
--                                      (entering and leaving each game every turn), logs
--                                      "bench: every game visited after R rounds" after each
--                                      turn of all four games, and quits (exit 1 when a round
--                                      fails). The house wins: when the balance falls below
--                                      LOW_BALANCE the run logs in again as a fresh player
--                                      (ID-2, ID-3, ...), whose balance starts anew.
GameMain = {}
BenchScene = {}

local App = require("Start.Lua.Demo.App")
local Launch = require("Start.Lua.Demo.Launch")
local Lobby = require("Start.Lua.Demo.Lobby")
local Connection = require("Start.Lua.Demo.Connection")

local PER_VISIT = 5
local LOW_BALANCE = 2500  -- more than a turn of any game can lose at its default bet

local app = nil
local session = 0     -- bumped by every Show/Stop: an older round loop ends at its next round
local playing = false -- a round of the current session is running

local function Log(text) Host.Engine.Debug.Log("bench: " .. text) end
local function LogError(text) Host.Engine.Debug.LogError("bench: " .. text) end

local function Fail(reason)
    LogError(reason)
    Host.Engine.Application.Quit(1)
end

-- Calls `onReady` once logged in; the connection's state is the lobby's status line.
local function WhenReady(onReady)
    Host.LuaTimer.Add(50, 50, function()
        if app.connection.state ~= "ready" or app.balance == nil then return true end
        onReady()
        return false
    end)
end

-- Logs in again as player `id`: a fresh balance.
local function SwitchPlayer(id, onReady)
    app.connection:Stop()
    app.balance = nil
    app.connection = Connection.New({
        transport = app.options.transport,
        address = app.options.address,
        player = id,
        onLogin = function(balance) app:SetBalance(balance) end,
        onState = function(state) app.state = state end,
    })
    app.connection:Start()
    WhenReady(onReady)
end

-- Plays `total` rounds taking turns between the games.
local function TakeTurns(total)
    local played, index, players = 0, 0, 1
    local Visit
    Visit = function()
        if played >= total then
            Log("played " .. played .. " rounds (" .. players .. " players)")
            Host.Orvane.UpdateManager.Instance:QuitApp()
            return
        end
        if app.balance < LOW_BALANCE then
            players = players + 1
            app:BackToLobby()
            SwitchPlayer(app.options.player .. "-" .. players, Visit)
            return
        end
        index = index % #Lobby.GAMES + 1
        local name = Lobby.GAMES[index]
        app:BackToLobby()
        app:EnterGame(name, function(game, err)
            if game == nil then return Fail(name .. ": " .. tostring(err)) end
            local n = 0
            local function Next()
                if n == PER_VISIT or played >= total then
                    if index == #Lobby.GAMES then Log("every game visited after " .. played .. " rounds") end
                    Host.LuaTimer.AddDelay(1, function() Visit() return false end)
                    return
                end
                game.PlayRound(function(ok, reason)
                    if not ok then return Fail(name .. " round failed: " .. tostring(reason)) end
                    n, played = n + 1, played + 1
                    Host.LuaTimer.AddDelay(1, function() Next() return false end)
                end)
            end
            Next()
        end)
    end
    Visit()
end

-- "--bench-rounds N --player ID": the options of a rounds run (the waits of the scripted
-- player); nil without the switch.
local function RoundsOptions()
    local host = Host.Orvane.LaunchArguments
    local args = host.args
    if args[1] ~= "--bench-rounds" then return nil end
    return {transport = "tcp", player = args[4] or "bench-rounds", play = tonumber(args[2]),
            address = host.GetEnvironment("ORVANE_DEMO_SERVER_TCP")}
end

function GameMain.Start(param)
    Host.Engine.Debug.Log("GameMain.Start(" .. tostring(param) .. ")")
    local rounds = RoundsOptions()
    local options, err = rounds, nil
    if options == nil then options, err = Launch.Read() end
    if options == nil then return Fail(err) end
    app = App.Start(options)
    WhenReady(function()
        Log("ready")
        if rounds ~= nil then TakeTurns(rounds.play) end
    end)
end

-- Plays rounds back to back (as the scripted player, at a person's pace) until the session ends.
local function PlayRounds(game, name, mine)
    local function Next()
        if mine ~= session then
            playing = false
            Log("stopped")
            return
        end
        playing = true
        game.PlayRound(function(ok, reason)
            if not ok then
                playing = false
                LogError(name .. " round failed: " .. tostring(reason))
                return
            end
            Log(name .. " round played (balance " .. tostring(app.balance) .. ")")
            Host.LuaTimer.AddDelay(1, function() Next() return false end)
        end)
    end
    Next()
end

-- Shows the lobby or enters game `name`; with `play` its rounds are played back to back.
-- Logs "bench: showing <name>" once the scene is up.
function BenchScene.Show(name, play)
    session = session + 1
    local mine = session
    app:BackToLobby()
    if name == "lobby" then
        Log("showing lobby")
        return
    end
    app:EnterGame(name, function(game, err)
        if game == nil then
            LogError(name .. ": " .. tostring(err))
            return
        end
        Log("showing " .. name)
        if play then PlayRounds(game, name, mine) end
    end)
end

-- Ends the round loop: "bench: stopped" once no round is running.
function BenchScene.Stop()
    session = session + 1
    if not playing then Log("stopped") end
end
