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
        local ok, err = xpcall(f, debug.traceback, ...)
        if not ok then
            Host.Engine.Debug.LogError("mini: " .. tostring(err))
            Quit()
        end
    end
end

function GameMain.Start()
    Context.Create(Setup.game, Setup, Guarded(function(ctx)
        local Game = require(MODULES[Setup.game] .. ".Lua.Main")
        Game.Enter(ctx)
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
