-- The lucky wheel on the host's LuckyWheel component: it turns slowly while idle, spins up on
-- a press and eases out onto the segment the server chose; the pointer stands at the top.
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")

local Game = {}

local BETS = {10, 50, 100, 500}
local DEFAULT_BET = 100
local SEGMENTS = 12
local STEP = 360 / SEGMENTS
local WHEEL_Y = 150
-- The segments' multipliers in hundredths, clockwise from the top, as the server pays them.
local PAYS = {0, 150, 50, 200, 0, 300, 100, 500, 0, 150, 50, 1000}

local TEXTS = {
    en = {wheel_spin = "SPIN", wheel_bet = "BET %d", wheel_win = "x%s  WIN %d", wheel_error = "No result: %s"},
    pt = {wheel_spin = "GIRAR", wheel_bet = "APOSTA %d", wheel_win = "x%s  GANHO %d", wheel_error = "Sem resultado: %s"},
}

local ctx, ui, state

-- ---- building blocks (the demo's UI builders) ------------------------------------------

local function At(x, y, w, h) return {pos = {x, y}, size = {w, h}} end

-- A 9-sliced button with a label; a press clicks.
local function Button(parent, name, sprite, w, h, x, y, onClick)
    local button, _, rect = Ui.Button(parent, name, sprite, At(x, y, w, h), function()
        ctx.playSound("click")
        onClick()
    end, nil, true)
    return button, Ui.Text(rect, "Text", "", At(0, 0, w, h), 44)
end

local function Multiplier(x100)
    local text = string.format("%.2f", x100 / 100):gsub("0$", "")
    return text
end

-- ---- the wheel -------------------------------------------------------------------------

-- Segment s spans s * 30 to (s + 1) * 30 degrees clockwise from the top; the wheel stops
-- with its middle under the pointer. LuckyWheel turns clockwise by the angle it is given
-- (plus whole turns), so the angle is what is left of a full turn.
local function StopAngle(segment)
    return (360 - (segment + 0.5) * STEP) % 360
end

local function SegmentUnderPointer()
    return math.floor((ui.disc.localEulerAngles.z % 360) / STEP) % SEGMENTS
end

local function BuildLabels(disc)
    ui.labels = {}
    for s = 0, SEGMENTS - 1 do
        local angle = math.rad((s + 0.5) * STEP)
        local label = Ui.Text(disc, "Seg_" .. s, "", At(330 * math.sin(angle), 330 * math.cos(angle), 180, 70), 48)
        label.text = PAYS[s + 1] == 0 and "0" or "x" .. Multiplier(PAYS[s + 1])
        label.transform.localEulerAngles = E.Vector3(0, 0, -(s + 0.5) * STEP)
        local blink = label.sceneObject:AddComponent("PlayBlink")
        blink.timeInterval = 0.15
        ui.labels[s] = blink
    end
end

-- ---- a round ---------------------------------------------------------------------------

local function ShowControls()
    ui.betText.text = string.format(ctx.text("wheel_bet"), state.bet)
    ui.spin.interactable, ui.bet.interactable = not state.busy, not state.busy
end

local function StopTicking()
    if state.tickTimer ~= nil then Host.LuaTimer.Delete(state.tickTimer) end
    state.tickTimer = nil
end

local function Finish(ok, reason)
    StopTicking()
    state.busy = false
    ShowControls()
    local done = state.onDone
    state.onDone = nil
    if done ~= nil then done(ok, reason) end
end

local function Stopped(reply)
    -- The wheel eases out to within a degree of its target: put it exactly on it.
    ui.disc.localEulerAngles = E.Vector3(0, 0, -StopAngle(reply.segment))
    ctx.setBalance(reply.balance)
    ui.labels[reply.segment]:Play()
    ui.result.text = string.format(ctx.text("wheel_win"), Multiplier(reply.multiplier_x100), reply.win)
    if reply.win > 0 then ctx.playSound("win") end
    local expected = state.before - state.betPlaced + reply.win
    if reply.balance ~= expected then
        return Finish(false, string.format("balance %d, expected %d - %d + %d", reply.balance, state.before,
                                           state.betPlaced, reply.win))
    end
    Finish(true)
end

local function Turn(reply)
    if reply.segment < 0 or reply.segment >= SEGMENTS then
        ui.result.text = string.format(ctx.text("wheel_error"), "segment " .. reply.segment)
        return Finish(false, "no segment " .. reply.segment)
    end
    local last = SegmentUnderPointer()
    state.tickTimer = Host.LuaTimer.Add(20, 20, function()
        local now = SegmentUnderPointer()
        if now ~= last then ctx.playSound("wheel_tick") end
        last = now
        return true
    end)
    ctx.playSound("spin")
    state.wheel:SwitchStart(StopAngle(reply.segment), function() Stopped(reply) end)
end

local function Spin()
    if state.busy then return end
    state.busy = true
    state.before = ctx.balance()
    state.betPlaced = state.bet
    ui.result.text = ""
    ShowControls()
    local round = state
    ctx.request("Wheel", {bet = state.bet}, function(reply, err)
        if state ~= round then return end  -- the game was left meanwhile
        if reply == nil then
            ui.result.text = string.format(ctx.text("wheel_error"), tostring(err))
            return Finish(false, tostring(err))
        end
        Turn(reply)
    end)
end

-- ---- the game table --------------------------------------------------------------------

function Game.Enter(context)
    ctx = context
    ctx.addTexts(TEXTS)
    state = {bet = DEFAULT_BET, busy = false}
    ui = {}
    local root = ctx.root
    Ui.Image(root, "Background", ctx.sprite("bg"), {anchorMin = {0, 0}, anchorMax = {1, 1}})
    Ui.Text(root, "Title", "LUCKY WHEEL", At(0, 820, 800, 120), 80)
    local wheelGo = Ui.Node(root, "Wheel", At(0, WHEEL_Y, 900, 900))
    local _, _, disc = Ui.Image(wheelGo.transform, "Disc", ctx.sprite("wheel"), At(0, 0, 900, 900))
    ui.disc = disc
    BuildLabels(disc)
    Ui.Image(wheelGo.transform, "Pointer", ctx.sprite("pointer"), At(0, 450 + 50, 120, 160))
    state.wheel = wheelGo:AddComponent("LuckyWheel")
    state.wheel.node = disc
    state.wheel:Init(720, 12, 0.4, ctx.fast and 1 or 2)
    ui.result = Ui.Text(root, "Result", "", At(0, -480, 1000, 100), 64)
    ui.spin, ui.spinText = Button(root, "Play", ctx.commonSprite("btn_green"), 360, 120, 0, -660, Spin)
    ui.spinText.text = ctx.text("wheel_spin")
    ui.bet, ui.betText = Button(root, "Bet", ctx.commonSprite("btn_grey"), 300, 100, 0, -820, function()
        for i, v in ipairs(BETS) do
            if v == state.bet then
                state.bet = BETS[i % #BETS + 1]
                break
            end
        end
        ShowControls()
    end)
    Button(root, "Back", ctx.commonSprite("btn_back"), 120, 120, -440, 820, function() ctx.back() end)
    ShowControls()
end

function Game.Leave()
    if state == nil then return end
    StopTicking()
    local done = state.onDone
    for i = ctx.root.childCount - 1, 0, -1 do E.Object.Destroy(ctx.root:GetChild(i).sceneObject) end
    state, ui = nil, nil
    if done ~= nil then done(false, "left the game") end
end

function Game.PlayRound(onDone)
    if state == nil or state.busy then return onDone(false, "the game is not ready") end
    state.bet = DEFAULT_BET
    state.onDone = onDone
    Spin()
end

return Game
