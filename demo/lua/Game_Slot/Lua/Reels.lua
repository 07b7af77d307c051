-- The 5 x 3 reel grid, built by the host's ThalorReelCreator from a reel and a symbol
-- template made here, and its spin: each reel steps down one cell at a time (the symbol
-- images shift down a cell after each step, a new one entering at the top) until it is
-- told its result; it then brings the three result symbols in and lands on them with a
-- bounce. Reels stop one by one, left to right.
--
-- Each reel holds 4 symbols (list index 1 = the bottom row, 4 = the hidden one above the
-- window that enters during a step). The server numbers rows from the top:
-- symbols[r * 3 + k] is reel r, row k, so row k is list index 3 - k.
local Ui = require("Game_Slot.Lua.Ui")

local E = Host.Engine

local Reels = {}
Reels.__index = Reels

Reels.COUNT = 5
Reels.ROWS = 3
Reels.CELL = 180      -- symbol size and row height
Reels.PITCH = 182     -- distance between reel centres (the frame's window is 912 wide)
local CELLS = Reels.ROWS + 1
local SYMBOLS = 8

-- Seconds of one spin step, the landing step, the shortest spin and the gap between stops.
local STEP, LAND, MIN_SPIN, STOP_GAP = 0.07, 0.3, 0.6, 0.25

-- `parent`: the transform the grid's window is centred in; `sprites[id + 1]` the symbol
-- pictures; `delays` the game's waits (Delays.lua), whose pace (below 1 in a fast run) also
-- scales the spin.
function Reels.new(parent, sprites, delays)
    local self = setmetatable({sprites = sprites, delays = delays, pace = delays.pace, reels = {}}, Reels)
    self:Build(parent)
    return self
end

function Reels:Build(parent)
    local grid = Ui.Node("Grid", parent, Reels.PITCH * Reels.COUNT, Reels.CELL * Reels.ROWS, 0, 0)
    local creator = grid:AddComponent("ThalorReelCreator")

    local reelTemplate = Ui.Node("ReelTemplate", grid.transform, Reels.PITCH, Reels.CELL * Reels.ROWS)
    local reelComponent = reelTemplate:AddComponent("ThalorReel")
    local symbolTemplate = Ui.Node("SymbolTemplate", grid.transform, Reels.CELL, Reels.CELL)
    local symbol = symbolTemplate:AddComponent("ThalorSymbol")
    symbol.icon = Ui.Image("Icon", symbolTemplate.transform, self.sprites[1], Reels.CELL, Reels.CELL)
    symbol.skeletonParent = Ui.Node("Hang", symbolTemplate.transform, Reels.CELL, Reels.CELL).transform
    reelTemplate:SetActive(false)
    symbolTemplate:SetActive(false)

    -- Reel i stands at x = i * PITCH, its symbols at y = i * CELL: the first reel's
    -- bottom row sits at the window's lower left.
    local reelParent = Ui.Node("Reels", grid.transform, 0, 0, -Reels.PITCH * (Reels.COUNT - 1) / 2, -Reels.CELL)
    creator.symbolTemplate = symbol
    creator.reelTemplate = reelComponent
    creator.reelCount = Reels.COUNT
    creator.reelItemCount = CELLS
    creator.ReelParent = reelParent.transform
    creator:Create()
    symbolTemplate:SetActive(false)

    for r = 1, Reels.COUNT do
        local reel = reelParent.transform:GetChild(r - 1):GetComponent("ThalorReel")
        local cells = {}
        for i, s in ipairs(reel.list) do
            s.index = (r - 1) * CELLS + i - 1
            cells[i] = s
        end
        self.reels[r] = {transform = reel.transform, x = reel.transform.localPosition.x, cells = cells,
                         ids = {0, 0, 0, 0}, spinning = false, turn = 0}
    end
    self.grid = grid
end

-- The symbol on reel r (1-based), server row k (0 = top).
function Reels:Cell(r, k)
    return self.reels[r].cells[Reels.ROWS - k]
end

-- The ids the grid shows, in the server's order (reel by reel, top row first).
function Reels:Shown()
    local shown = {}
    for r = 1, Reels.COUNT do
        for k = 0, Reels.ROWS - 1 do shown[#shown + 1] = self.reels[r].ids[Reels.ROWS - k] end
    end
    return shown
end

local function SetId(self, reel, i, id)
    reel.ids[i] = id
    reel.cells[i].symbolId = id
    reel.cells[i].icon.sprite = self.sprites[id + 1]
end

-- Shows `symbols` (15 ids, server order) at once, without a spin.
function Reels:Show(symbols)
    for r = 1, Reels.COUNT do
        local reel = self.reels[r]
        for k = 0, Reels.ROWS - 1 do SetId(self, reel, Reels.ROWS - k, symbols[(r - 1) * Reels.ROWS + k + 1]) end
        SetId(self, reel, CELLS, (reel.ids[Reels.ROWS] + 3) % SYMBOLS)
    end
end

-- One step of reel r: everything moves down a cell; then the images shift back up by one
-- and a new one enters at the top.
function Reels:Step(r)
    local reel = self.reels[r]
    local landing = reel.left == 1
    local tween = reel.transform:DOLocalMoveY(-Reels.CELL, (landing and LAND or STEP) * self.pace)
    tween:SetEase(landing and E.Ease.OutBack or E.Ease.Linear)
    tween:OnComplete(function()
        if self.dead then return end
        reel.transform.localPosition = E.Vector3(reel.x, 0, 0)
        for i = 1, CELLS - 1 do SetId(self, reel, i, reel.ids[i + 1]) end
        reel.turn = reel.turn + 1
        if reel.result ~= nil and reel.left == nil then
            reel.left = Reels.ROWS + 1
        end
        if reel.left ~= nil then
            reel.left = reel.left - 1
            if reel.left == 0 then
                self:Landed(r)
                return
            end
        end
        local entering = (reel.turn * 3 + r) % SYMBOLS  -- spin filler, the same every spin
        if reel.left ~= nil then
            -- The result enters from its bottom row up: rows 2, 1, 0.
            entering = reel.result[reel.left]
        end
        SetId(self, reel, CELLS, entering)
        self:Step(r)
    end)
end

-- Starts every reel spinning, left to right a moment apart.
function Reels:Spin()
    self.stopped = 0
    for r = 1, Reels.COUNT do
        local reel = self.reels[r]
        reel.result, reel.left, reel.spinning = nil, nil, true
        self.delays:After(0.04 * (r - 1), function() self:Step(r) end)
    end
end

-- Stops the reels one by one on `symbols` (15 ids, server order). `onReelStop(r)` runs as
-- each reel lands, `onDone()` after the last.
function Reels:Stop(symbols, onReelStop, onDone)
    self.onReelStop, self.onDone = onReelStop, onDone
    for r = 1, Reels.COUNT do
        local result = {}
        -- result[n]: the symbol entering n steps before the landing (bottom row first).
        for k = 0, Reels.ROWS - 1 do result[k + 1] = symbols[(r - 1) * Reels.ROWS + k + 1] end
        self.delays:After(MIN_SPIN + STOP_GAP * (r - 1), function() self.reels[r].result = result end)
    end
end

function Reels:Landed(r)
    local reel = self.reels[r]
    reel.spinning, reel.result, reel.left = false, nil, nil
    SetId(self, reel, CELLS, (reel.ids[Reels.ROWS] + 3) % SYMBOLS)
    self.stopped = self.stopped + 1
    if self.onReelStop then self.onReelStop(r) end
    if self.stopped == Reels.COUNT and self.onDone then
        local done = self.onDone
        self.onDone = nil
        done()
    end
end

function Reels:Destroy()
    self.dead = true
end

return Reels
