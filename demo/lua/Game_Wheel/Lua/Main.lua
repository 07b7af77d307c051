-- The lucky wheel on the host's LuckyWheel component: it turns slowly while idle, spins up on
-- a press and eases out onto the segment the server chose; the pointer stands at the top.
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")
local Kit = require("Start.Lua.Demo.GameKit")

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

local At, Multiplier = Kit.At, Kit.Multiplier

local function Button(...) return Kit.Button(ctx, ...) end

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
    Kit.EndRound(state, ShowControls, ok, reason)
end

local function Stopped(reply)
    -- The wheel eases out to within a degree of its target: put it exactly on it.
    ui.disc.localEulerAngles = E.Vector3(0, 0, -StopAngle(reply.segment))
    ctx.setBalance(reply.balance)
    ui.labels[reply.segment]:Play()
    ui.result.text = string.format(ctx.text("wheel_win"), Multiplier(reply.multiplier_x100), reply.win)
    if reply.win > 0 then ctx.playSound("win") end
    local problem = Kit.BalanceProblem(state, reply)
    Finish(problem == nil, problem)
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
    Kit.BeginRound(ctx, state, ui.result)
    ShowControls()
    Kit.Request(ctx, "Wheel", {bet = state.bet}, function() return state end, ui.result, "wheel_error", Finish, Turn)
end

-- ---- the game table --------------------------------------------------------------------

function Game.Enter(context)
    ctx = context
    ctx.addTexts(TEXTS)
    state = {bet = DEFAULT_BET, busy = false}
    ui = {}
    local root = ctx.root
    Kit.Backdrop(ctx, "LUCKY WHEEL")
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
        state.bet = Kit.Cycle(BETS, state.bet)
        ShowControls()
    end)
    Kit.BackButton(ctx)
    ShowControls()
end

function Game.Leave()
    if state == nil then return end
    Kit.Leave(ctx, state, StopTicking, function() state, ui = nil, nil end)
end

function Game.PlayRound(onDone)
    if Kit.TakeRound(state, DEFAULT_BET, onDone) then Spin() end
end

return Game
