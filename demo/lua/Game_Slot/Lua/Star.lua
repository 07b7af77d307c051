-- The skeletal figure a winning symbol takes: a SkeletonGraphic playing "win" (the
-- skeleton data "star" of the game's bundle) through the symbol's SkelecionGraphicUtil,
-- with its parts (rays behind, the symbol's own picture in front) moving while it plays,
-- and the multiplier label that the utility's fly tool carries to the balance.
local Ui = require("Game_Slot.Lua.Ui")
local Reels = require("Game_Slot.Lua.Reels")

local E = Host.Engine

local Star = {}
Star.__index = Star

-- Drawn above the reels' window, its frame and covers.
local ORDER = 20

-- `sprites[id + 1]` the symbol pictures; `rays` the picture behind the figure;
-- `data` the skeleton data (nil: the figure's parts still move, the skeleton has nothing
-- to play).
function Star.new(sprites, rays, data, pace)
    return setmetatable({sprites = sprites, rays = rays, data = data, pace = pace}, Star)
end

-- Hangs a figure of symbol `id` on the ThalorSymbol `symbol` and starts it; returns what
-- Detach takes.
function Star:Attach(symbol, id)
    local go = Ui.Node("Star", symbol.skeletonParent, Reels.CELL, Reels.CELL)
    go:AddComponent("Canvas")
    local graphic = go:AddComponent("SkeletonGraphic")
    if self.data ~= nil then graphic.skeletonDataAsset = self.data end
    local rays = Ui.Image("Rays", go.transform, self.rays, 300, 300, 0, 0)
    local figure = Ui.Image("Figure", go.transform, self.sprites[id + 1], Reels.CELL, Reels.CELL)
    local timesGo = Ui.Node("Times", go.transform, 400, 120, 0, 0)
    local times = timesGo:AddComponent("RichTextLabel")
    times.fontSize = 96
    times.fontStyle = E.FontStyle.Bold
    times.alignment = E.TextAnchor.MiddleCenter
    times.horizontalOverflow = E.UI.HorizontalWrapMode.Overflow
    times.color = E.Color(1, 0.95, 0.3, 1)
    times.raycastTarget = false
    local util = go:AddComponent("SkelecionGraphicUtil")
    util.skelecionGraphic = graphic
    util.times = times
    util.flyTool = timesGo:AddComponent("FlyTool")

    symbol:AddChild(go.transform)
    symbol:SetOrder(ORDER)
    symbol.icon.enabled = false
    symbol:PlaySkeletonAnimation("win")
    local spin = rays.transform:DOLocalRotate(E.Vector3(0, 0, -360), 3 * self.pace, E.RotateMode.FastBeyond360)
    spin:SetEase(E.Ease.Linear):SetLoops(-1)
    figure.transform:DOScale(1.15, 0.3 * self.pace):SetEase(E.Ease.InOutSine):SetLoops(-1, E.LoopType.Yoyo)
    return {symbol = symbol, go = go}
end

function Star:Detach(attached)
    local symbol, go = attached.symbol, attached.go
    if not symbol:IsNull() then
        symbol:PauseSkeletonAnimation()
        symbol.icon.enabled = true
        symbol:AddChild(nil)
    end
    if not go:IsNull() then E.Object.Destroy(go) end
end

return Star
