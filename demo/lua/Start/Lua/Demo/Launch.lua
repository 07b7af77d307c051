-- The demo's own switches, read from the host's command line after "--" and from the
-- environment (Host.Orvane.LaunchArguments):
--   --play N            the scripted player: N rounds of every game, then quit (exit 0, or 1
--                       when a round fails)
--   --transport tcp|ws  the connection to the game server (default tcp)
--   --player ID         the player id to log in with (default "demo-player")
--   --quit-after S      quit (exit 0) after S seconds of the host's time (LuaTimer), e.g. for
--                       timing a whole boot
-- ORVANE_DEMO_SERVER_TCP ("127.0.0.1:PORT") and ORVANE_DEMO_SERVER_WS ("ws://127.0.0.1:PORT/")
-- name the server; `scripts/orvane.sh run` sets both.
local Launch = {}

local USAGE = "demo switches: -- [--play N] [--transport tcp|ws] [--player ID] [--quit-after S]"

-- The options, or nil and the reason when the switches are wrong.
function Launch.Read()
    local host = Host.Orvane.LaunchArguments
    local args = host.args
    local options = {transport = "tcp", player = "demo-player", play = nil}
    local i = 1
    while i <= #args do
        local name, value = args[i], args[i + 1]
        if name == "--play" then
            local n = tonumber(value)
            if n == nil or n < 1 or n ~= math.floor(n) then
                return nil, "--play needs a whole number of rounds above 0, got " .. tostring(value)
            end
            options.play = math.floor(n)
        elseif name == "--transport" then
            if value ~= "tcp" and value ~= "ws" then
                return nil, "--transport must be tcp or ws, got " .. tostring(value)
            end
            options.transport = value
        elseif name == "--quit-after" then
            local seconds = tonumber(value)
            if seconds == nil or seconds < 0 then
                return nil, "--quit-after needs a number of seconds, got " .. tostring(value)
            end
            options.quitAfter = seconds
        elseif name == "--player" then
            if value == nil or #value < 1 or #value > 64 then
                return nil, "--player needs an id of 1 to 64 bytes"
            end
            options.player = value
        else
            return nil, "unknown demo switch " .. tostring(name) .. " (" .. USAGE .. ")"
        end
        i = i + 2
    end
    if options.transport == "tcp" then
        options.address = host.GetEnvironment("ORVANE_DEMO_SERVER_TCP")
    else
        options.address = host.GetEnvironment("ORVANE_DEMO_SERVER_WS")
    end
    return options
end

return Launch
