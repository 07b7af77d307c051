-- The demo's screen: a canvas scaled from the 1080 x 1920 portrait design, a panel kept in
-- the design range of aspect ratios by the host's screen adapter (black bars beyond it:
-- a 20:9+ phone gets bars above and below, a 4:3 tablet at the sides), the top bar
-- (back button, balance, settings button), the content area the lobby and the games
-- build under, and the download overlay.
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")
local Assets = require("Start.Lua.Demo.Assets")
local Texts = require("Start.Lua.Demo.Texts")

local Screen = {}
Screen.__index = Screen

local DESIGN_W, DESIGN_H = 1080, 1920
local BAR_H = 170

local function Canvas(name, order, scaled)
    local go = E.SceneObject(name)
    go:AddComponent("RectTransform")
    local canvas = go:AddComponent("Canvas")
    canvas.overrideSorting = true
    canvas.sortingOrder = order
    if scaled then
        local scaler = go:AddComponent("CanvasScaler")
        scaler.uiScaleMode = E.UI.CanvasScaler.ScaleMode.ScaleWithScreenSize
        scaler.referenceResolution = E.Vector2(DESIGN_W, DESIGN_H)
        scaler.screenMatchMode = E.UI.CanvasScaler.ScreenMatchMode.Expand
    end
    go:AddComponent("GraphicRaycaster")
    return go
end

-- The screen adapter's four black bars, on a canvas of screen pixels above everything.
local function MaskBars()
    local go = Canvas("DemoMask", 100, false)
    local black = Ui.Color(0, 0, 0, 1)
    local bars = {}
    local layouts = {
        left = {anchorMin = {0, 0}, anchorMax = {0, 1}, pivot = {0, 0.5}},
        right = {anchorMin = {1, 0}, anchorMax = {1, 1}, pivot = {1, 0.5}},
        top = {anchorMin = {0, 1}, anchorMax = {1, 1}, pivot = {0.5, 1}},
        bottom = {anchorMin = {0, 0}, anchorMax = {1, 0}, pivot = {0.5, 0}},
    }
    for _, side in ipairs({"left", "right", "top", "bottom"}) do
        local image, _, rect = Ui.Image(go.transform, "Bar_" .. side, nil, layouts[side], black)
        image.raycastTarget = false
        bars[side] = rect
    end
    local adapter = go:AddComponent("Orvane::ScreenAdapter")
    adapter.left, adapter.right, adapter.top, adapter.bottom = bars.left, bars.right, bars.top, bars.bottom
    Host.Orvane.ScreenAdapter.Init()
    Host.Orvane.ScreenAdapter.SetOrientation(1)
    return go
end

function Screen.New(handlers)
    local self = setmetatable({}, Screen)
    self.handlers = handlers
    self.mask = MaskBars()
    self.canvas = Canvas("DemoCanvas", 10, true)
    local root = self.canvas.transform
    local bg = Assets.Lobby("bg")
    Ui.Image(root, "Background", bg, {anchorMin = {0, 0}, anchorMax = {1, 1}},
             bg and nil or Ui.Color(0.06, 0.09, 0.2, 1))
    -- The panel the screen adapter keeps inside the design range.
    local safeGo, safe = Ui.Fill(root, "Safe")
    local safeRect = safeGo:AddComponent("Orvane::SafeAreaRect")
    safeRect.ClipUnSafeArea = true
    self.safe = safe

    local _, content = Ui.Fill(safe, "Content")
    content.offsetMax = E.Vector2(0, -BAR_H)
    self.content = content

    self:BuildTopBar(safe)
    self:BuildOverlay(safe)
    return self
end

function Screen:BuildTopBar(parent)
    local _, bar = Ui.Node(parent, "TopBar", {anchorMin = {0, 1}, anchorMax = {1, 1}, pivot = {0.5, 1},
                                             size = {0, BAR_H}})
    Ui.Image(bar, "Shade", nil, {anchorMin = {0, 0}, anchorMax = {1, 1}}, Ui.Color(0, 0, 0, 0.45))
    local arrow = Assets.Common("btn_back")
    local _, backGo = Ui.Button(bar, "Back", arrow, {anchor = {0, 0.5}, pivot = {0, 0.5}, pos = {24, 0}, size = {120, 120}},
                                function() self.handlers.back() end, arrow and nil or Ui.Color(0.55, 0.6, 0.75, 1))
    self.backButton = backGo
    backGo:SetActive(false)
    local balanceGo, balanceRect = Ui.Node(bar, "Balance", {anchor = {0.5, 0.5}, size = {560, 130}})
    self.balanceRect = balanceRect
    Ui.Image(balanceRect, "Coin", Assets.Common("coin"), {anchor = {0, 0.5}, pos = {60, 0}, size = {96, 96}},
             Assets.Common("coin") and nil or Ui.Color(1, 0.8, 0.2, 1))
    Ui.Text(balanceRect, "Caption", Texts.Get("balance"), {anchor = {0.5, 1}, pos = {40, -22}, size = {420, 44}},
            34, Ui.Color(0.8, 0.85, 1, 1), "balance")
    self.balanceLabel = Ui.Text(balanceRect, "Amount", "-", {anchor = {0.5, 0}, pos = {40, 40}, size = {420, 70}},
                                60, Ui.Color(1, 0.9, 0.4, 1))
    self.balanceGo = balanceGo
    local gear = Assets.Lobby("btn_settings")
    Ui.Button(bar, "SettingsButton", gear, {anchor = {1, 0.5}, pivot = {1, 0.5}, pos = {-24, 0}, size = {120, 120}},
              function() self.handlers.settings() end, gear and nil or Ui.Color(0.55, 0.6, 0.75, 1))
end

-- The download overlay: a dimmed screen, a caption and a bar.
function Screen:BuildOverlay(parent)
    local image, go = Ui.Image(parent, "Download", nil, {anchorMin = {0, 0}, anchorMax = {1, 1}}, Ui.Color(0, 0, 0, 0.7))
    image.raycastTarget = true
    self.overlay = go
    self.overlayLabel = Ui.Text(go.transform, "Caption", "", {anchor = {0.5, 0.5}, pos = {0, 90}, size = {900, 80}}, 52)
    local bg = Assets.Common("bar_bg")
    Ui.Image(go.transform, "BarBg", bg, {anchor = {0.5, 0.5}, size = {600, 40}}, bg and nil or Ui.Color(0.2, 0.2, 0.3, 1))
    local fill = Assets.Common("bar_fill")
    local _, _, fillRect = Ui.Image(go.transform, "BarFill", fill,
                                    {anchor = {0.5, 0.5}, pivot = {0, 0.5}, pos = {-300, 0}, size = {0, 40}},
                                    fill and nil or Ui.Color(0.3, 0.85, 0.4, 1))
    self.overlayFill = fillRect
    go:SetActive(false)
end

function Screen:ShowProgress(caption, done, total)
    self.overlay:SetActive(true)
    local fraction = (total and total > 0) and math.min(1, done / total) or 0
    self.overlayLabel.text = caption .. " " .. math.floor(fraction * 100 + 0.5) .. "%"
    self.overlayFill.sizeDelta = E.Vector2(600 * fraction, 40)
end

function Screen:HideProgress() self.overlay:SetActive(false) end

function Screen:SetBalance(n)
    self.balanceLabel.text = n and tostring(math.floor(n)) or "-"
end

function Screen:SetInGame(inGame) self.backButton:SetActive(inGame) end

return Screen
