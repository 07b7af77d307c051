-- Plays rounds of one mini-game (Start.Lua.Setup, written by the test) on the stand-in context
-- and logs, per round, whether what the screen shows matches the server's reply.
GameMain = {}

local Setup = require("Start.Lua.Setup")
local Context = require("Start.Lua.StandInContext")
local Shown = require("Start.Lua.Shown")

local MODULES = {plinko = "Game_Plinko", keno = "Game_Keno", wheel = "Game_Wheel"}

local function Quit()
    Host.Orvane.UpdateManager.Instance:QuitApp()
end

-- A script error ends the run at once (instead of a run that waits for a round forever).
local function Guarded(f)
    return function(...)
        local result = table.pack(xpcall(f, debug.traceback, ...))
        if result[1] then return table.unpack(result, 2, result.n) end
        Host.Engine.Debug.LogError("mini: " .. tostring(result[2]))
        Quit()
        return false
    end
end

function GameMain.Start()
    Context.Create(Setup.game, Setup, Guarded(function(ctx)
        local Game = require(MODULES[Setup.game] .. ".Lua.Main")
        Game.Enter(ctx)
        if Setup.taps then return GameMain.WatchTappedRound(ctx) end
        local round = 0
        local function Next()
            if round == Setup.rounds then
                print("mini: played " .. round .. " rounds")
                if not Setup.leave then return Quit() end
                -- Destruction completes at the end of the frame: look a little later.
                Game.Leave()
                Host.LuaTimer.Add(200, 0, function()
                    print("mini: after leaving, the root holds " .. ctx.root.childCount .. " objects")
                    Quit()
                    return false
                end)
                return
            end
            round = round + 1
            local before = ctx.balance()
            Game.PlayRound(Guarded(function(ok, reason)
                local problem
                if ok then
                    problem = Shown[Setup.game](ctx, ctx.replies[#ctx.replies], before)
                else
                    problem = Shown.refusal(ctx, reason, before)
                end
                print(string.format("mini: round %d %s: %s", round, ok and "played" or "refused",
                                    problem or "shown right"))
                Next()
            end))
        end
        Next()
    end))
end

-- The test taps the screen (--input): once the round it started has been answered and the
-- play button takes presses again, the screen is compared with the reply.
function GameMain.WatchTappedRound(ctx)
    local play = ctx.root:Find("Play").sceneObject:GetComponent("Button")
    local before = ctx.balance()
    Host.LuaTimer.Add(100, 100, Guarded(function()
        if #ctx.replies == 0 or not play.interactable then return true end
        local sent = ctx.requests[1]
        if sent.picks ~= nil then print("mini: picks sent " .. table.concat(sent.picks, ",")) end
        if sent.lines ~= nil then print("mini: lines sent " .. sent.lines) end
        print("mini: tapped round: " .. (Shown[Setup.game](ctx, ctx.replies[1], before) or "shown right"))
        Quit()
        return false
    end))
end
