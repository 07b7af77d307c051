-- The slot's waits, scaled by its pace and cancelled together when it leaves. They run on
-- tween delays, which count frame time, rather than on LuaTimer, whose 20 ms ticks fall
-- differently on the frames from one round to the next: so a fixed-seed run shows the
-- same frames whatever the network's latency.
local E = Host.Engine

local Delays = {}
Delays.__index = Delays

function Delays.new(pace)
    return setmetatable({pace = pace, running = {}, cancelled = false}, Delays)
end

-- Runs fn() after `seconds` (times the pace) unless cancelled first.
function Delays:After(seconds, fn)
    local tween
    tween = E.DOVirtual.DelayedCall(seconds * self.pace, function()
        self.running[tween] = nil
        if not self.cancelled then fn() end
    end)
    self.running[tween] = true
end

function Delays:Cancel()
    self.cancelled = true
    for tween in pairs(self.running) do tween:Kill() end
    self.running = {}
end

return Delays
