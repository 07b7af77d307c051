-- The scripted player (-- --play N): once logged in, enters every game in turn, plays N
-- rounds through Game.PlayRound (the game's own button paths), and goes back to the lobby.
-- onFinished(true) when every round passed; onFinished(false, reason) at the first failure:
-- a game that does not load, a round that reports a failure (no answer, a wrong balance),
-- raises an error, or does not finish within ROUND_LIMIT seconds of wall-clock time.
local Lobby = require("Start.Lua.Demo.Lobby")

local Player = {}

local LOGIN_LIMIT = 60  -- seconds
local ROUND_LIMIT = 60  -- seconds

local function Log(text) Host.Engine.Debug.Log("demo: player: " .. text) end

-- Runs `fn` on a later frame (keeps round after round off the Lua stack).
local function Later(fn) Host.LuaTimer.AddDelay(1, function() fn() return false end) end

function Player.Run(app, rounds, onFinished)
    local finished = false
    local function Finish(ok, reason)
        if finished then return end
        finished = true
        onFinished(ok, reason)
    end
    local gameIndex = 0
    local watch = nil  -- {deadline, what} of the step being waited for

    local function NextGame()
        app:BackToLobby()
        gameIndex = gameIndex + 1
        local name = Lobby.GAMES[gameIndex]
        if name == nil then
            Finish(true)
            return
        end
        Log("entering " .. name)
        watch = {deadline = os.time() + ROUND_LIMIT, what = name .. ": entering"}
        app:EnterGame(name, function(game, err)
            if game == nil then
                Finish(false, name .. ": " .. tostring(err))
                return
            end
            local round = 0
            local function NextRound()
                if finished then return end
                if round == rounds then
                    Log(name .. ": " .. rounds .. " rounds played")
                    Later(NextGame)
                    return
                end
                round = round + 1
                local what = name .. " round " .. round .. "/" .. rounds
                local token = {}
                watch = {deadline = os.time() + ROUND_LIMIT, what = what, token = token}
                local ok, raised = xpcall(game.PlayRound, debug.traceback, function(passed, reason)
                    if watch == nil or watch.token ~= token then return end  -- a second report
                    watch = nil
                    if not passed then
                        Finish(false, what .. ": " .. tostring(reason))
                        return
                    end
                    Log(what .. " passed (balance " .. tostring(app.balance) .. ")")
                    Later(NextRound)
                end)
                if not ok then Finish(false, what .. ": Game.PlayRound raised: " .. tostring(raised)) end
            end
            NextRound()
        end)
    end

    local loginDeadline = os.time() + LOGIN_LIMIT
    Host.LuaTimer.Add(50, 50, function()
        if finished then return false end
        if gameIndex == 0 then
            if app.connection.state == "ready" and app.balance ~= nil then
                NextGame()
            elseif app.connection.state == "offline" then
                Finish(false, "no game server to play against (ORVANE_DEMO_SERVER_TCP / ORVANE_DEMO_SERVER_WS)")
            elseif os.time() > loginDeadline then
                Finish(false, "no login within " .. LOGIN_LIMIT .. " s (state " .. app.connection.state .. ")")
            end
        elseif watch ~= nil and os.time() > watch.deadline then
            Finish(false, watch.what .. ": no result within " .. ROUND_LIMIT .. " s")
        end
        return not finished
    end)
end

return Player
