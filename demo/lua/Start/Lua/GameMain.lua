-- The demo's main module: the lobby of four casino games played against the demo's game
-- server, and the scripted player (-- --play N) that plays them all and quits.
GameMain = {}

local App = require("Start.Lua.Demo.App")
local Launch = require("Start.Lua.Demo.Launch")
local Player = require("Start.Lua.Demo.Player")

-- Exit statuses of a scripted run.
local EXIT_FAILED = 1
local EXIT_USAGE = 2

local app = nil

function GameMain.Start(param)
    Host.Engine.Debug.Log("GameMain.Start(" .. tostring(param) .. ")")
    local options, err = Launch.Read()
    if options == nil then
        Host.Engine.Debug.LogError("demo: " .. err)
        Host.Engine.Application.Quit(EXIT_USAGE)
        return
    end
    app = App.Start(options)
    if options.quitAfter ~= nil then
        Host.LuaTimer.AddDelay(math.floor(options.quitAfter * 1000), function()
            Host.Engine.Debug.Log("demo: quitting after " .. options.quitAfter .. " s")
            Host.Orvane.UpdateManager.Instance:QuitApp()
            return false
        end)
    end
    if options.play ~= nil then
        Player.Run(app, options.play, function(ok, reason)
            if ok then
                Host.Engine.Debug.Log("demo: scripted player: " .. options.play .. " rounds of every game passed")
                Host.Orvane.UpdateManager.Instance:QuitApp()
            else
                Host.Engine.Debug.LogError("demo: scripted player failed: " .. tostring(reason))
                Host.Engine.Application.Quit(EXIT_FAILED)
            end
        end)
    end
end

function GameMain.OnApplicationQuit()
    Host.Engine.Debug.Log("GameMain.OnApplicationQuit")
end

function GameMain.OnApplicationFocus(focused)
end

function GameMain.OnReceivedMessage(text)
    Host.Engine.Debug.Log("GameMain.OnReceivedMessage " .. tostring(text))
end
