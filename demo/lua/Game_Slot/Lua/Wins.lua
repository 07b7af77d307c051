-- How a win is shown: each winning line drawn over the reels and blinking (PlayBlink),
-- the first winning symbol taking a skeletal figure whose multiplier label flies to the
-- balance, and on a big win a banner and the ripple over the whole screen.
local Ui = require("Game_Slot.Lua.Ui")
local Reels = require("Game_Slot.Lua.Reels")

local E = Host.Engine

local Wins = {}
Wins.__index = Wins

-- The server's win lines: the row (0 = top) each passes through, reel by reel.
Wins.LINES = {
    {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}, {2, 1, 0, 1, 2},
    {0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {1, 0, 0, 0, 1}, {1, 2, 2, 2, 1}, {0, 1, 0, 1, 0},
}
-- A win of at least this many bets is a big win.
Wins.BIG = 1

local LINE_COLORS = {
    {1, 0.85, 0.2}, {0.3, 0.9, 1}, {1, 0.4, 0.8}, {0.5, 1, 0.4}, {1, 0.6, 0.2},
    {0.7, 0.5, 1}, {1, 1, 0.5}, {0.4, 0.7, 1}, {1, 0.3, 0.3}, {0.6, 1, 0.9},
}

-- `ctx`: the game's context; `machine` the transform the reels' window is centred in;
-- `reels` the grid; `star` what builds the skeletal figure (see Star.lua); `delays` the
-- game's waits.
function Wins.new(ctx, machine, reels, star, delays)
    return setmetatable({ctx = ctx, machine = machine, reels = reels, star = star, delays = delays,
                         pace = delays.pace, shown = {}}, Wins)
end

local function CellCentre(r, k)
    return Reels.PITCH * (r - 1 - (Reels.COUNT - 1) / 2), Reels.CELL * (1 - k)
end

-- One winning line: a strip through the centres of all five cells and a box on each of
-- the `count` winning ones, blinking.
function Wins:DrawLine(win)
    local rows = Wins.LINES[win.line + 1]
    local c = LINE_COLORS[win.line + 1]
    local color = E.Color(c[1], c[2], c[3], 1)
    local root = Ui.Node("WinLine_" .. win.line, self.machine, 0, 0)
    local strip = self.ctx.sprite("line")
    for r = 1, Reels.COUNT - 1 do
        local x1, y1 = CellCentre(r, rows[r])
        local x2, y2 = CellCentre(r + 1, rows[r + 1])
        local dx, dy = x2 - x1, y2 - y1
        local segment = Ui.Image("Segment", root.transform, strip, math.sqrt(dx * dx + dy * dy) + 12, 12,
                                 (x1 + x2) / 2, (y1 + y2) / 2, color)
        segment.transform.localEulerAngles = E.Vector3(0, 0, math.deg(math.atan(dy, dx)))
    end
    local white = self.ctx.commonSprite("white")
    for r = 1, win.count do
        local x, y = CellCentre(r, rows[r])
        Ui.Image("Box", root.transform, white, Reels.CELL, Reels.CELL, x, y, E.Color(c[1], c[2], c[3], 0.25))
    end
    local blink = root:AddComponent("PlayBlink")
    blink.timeInterval = 0.25 * self.pace
    blink.blinkCount = 3
    blink.endShow = true
    blink:Play()
    self.shown[#self.shown + 1] = root
    return root
end

local function MultiplierText(win, bet)
    local x = win / bet
    if x == math.floor(x) then return string.format("x%d", x) end
    return string.format("x%.1f", x)
end

-- Shows `reply`'s win for `bet`; `onShown()` once the label has landed on the balance
-- (and the big-win show has run).
function Wins:Show(reply, bet, onShown)
    local lines = reply.lines or {}
    if #lines == 0 or (reply.win or 0) <= 0 then
        onShown()
        return
    end
    for _, win in ipairs(lines) do self:DrawLine(win) end
    local big = reply.win >= Wins.BIG * bet
    self.ctx.playSound(big and "bigwin" or "win")
    if big then self:BigWin() end

    local first = lines[1]
    local symbol = self.reels:Cell(1, Wins.LINES[first.line + 1][1])
    self.figure = self.star:Attach(symbol, first.symbol)
    symbol:SetTimes(MultiplierText(reply.win, bet))
    self.delays:After(0.6, function()
        local target = self.ctx.balanceTarget()
        symbol:FlyPos(target.position, 0.6 * self.pace, function()
            if self.dead then return end
            self.delays:After(big and 1.2 or 0.2, onShown)
        end)
    end)
end

-- The banner and the ripple at the middle of the screen.
function Wins:BigWin()
    local banner = Ui.Image("BigWin", self.machine, self.ctx.sprite("bigwin"), 800, 300, 0, 0)
    banner.transform.localScale = E.Vector3(0.2, 0.2, 1)
    banner.transform:DOScale(1, 0.35 * self.pace):SetEase(E.Ease.OutBack)
    self.shown[#self.shown + 1] = banner.sceneObject
    local camera = E.Camera.main
    if camera == nil then
        E.Debug.LogWarning("slot: no camera, so no ripple")
        return
    end
    local ripple = camera.sceneObject:AddComponent("RippleEffect")
    ripple.c = camera
    ripple:Emit(0.5, 0.5)
    self.ripple = ripple
    self.delays:After(3, function() self:EndRipple() end)
end

function Wins:EndRipple()
    if self.ripple ~= nil and not self.ripple:IsNull() then E.Object.Destroy(self.ripple) end
    self.ripple = nil
end

-- Takes away what the last win showed (before a new spin).
function Wins:Clear()
    for _, go in ipairs(self.shown) do
        if not go:IsNull() then E.Object.Destroy(go) end
    end
    self.shown = {}
    if self.figure ~= nil then self.star:Detach(self.figure) end
    self.figure = nil
    self:EndRipple()
end

function Wins:Destroy()
    self:Clear()
    self.dead = true
end

return Wins
