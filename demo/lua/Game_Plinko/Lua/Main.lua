-- Plinko: a peg board of 8, 12 or 16 rows on the host's plinko components. The server decides
-- every bounce; the ball follows them peg by peg (each peg it touches blinks) down to its slot.
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")
local Kit = require("Start.Lua.Demo.GameKit")

local Game = {}

local ROWS = {8, 12, 16}
local BETS = {10, 50, 100, 500}
local DEFAULT_BET = 100
local BOARD_W, BOARD_H = 960, 1000
local BALL_SPEED = 700
local LIT = E.Color(1, 0.8, 0.2, 1)

local TEXTS = {
    en = {plinko_drop = "DROP", plinko_rows = "ROWS %d", plinko_bet = "BET %d", plinko_win = "x%s  WIN %d",
          plinko_error = "No result: %s"},
    pt = {plinko_drop = "SOLTAR", plinko_rows = "LINHAS %d", plinko_bet = "APOSTA %d", plinko_win = "x%s  GANHO %d",
          plinko_error = "Sem resultado: %s"},
}

-- The slot multipliers, in hundredths, as the server pays them (shown under the board).
local PAYS = {
    [8] = {560, 210, 110, 100, 50, 100, 110, 210, 560},
    [12] = {1000, 300, 160, 140, 110, 100, 50, 100, 110, 140, 160, 300, 1000},
    [16] = {1600, 900, 200, 140, 140, 120, 110, 100, 50, 100, 110, 120, 140, 140, 200, 900, 1600},
}

local ctx, ui, state

local At, Multiplier, Cycle = Kit.At, Kit.Multiplier, Kit.Cycle

local function Button(...) return Kit.Button(ctx, ...) end

-- ---- the board -------------------------------------------------------------------------

local function Gaps(rows)
    return BOARD_W / 2 / (rows + 1), (BOARD_H - 120) / rows
end

-- The peg template: its look, the glow PlayBlink flashes, and the waypoints of the two ways
-- down (at the peg, over the arc of the bounce, at the next peg).
local function MakePegTemplate(parent, rows)
    local gapW, gapH = Gaps(rows)
    local size = math.min(32, gapW * 0.9)
    local _, go = Ui.Image(parent, "Peg", ctx.sprite("peg"), At(0, 0, size, size))
    local peg = go:AddComponent("PlinkoNode")
    local glow = Ui.Image(go.transform, "Glow", ctx.sprite("peg"), At(0, 0, size * 1.6, size * 1.6))
    glow.color = E.Color(1, 0.85, 0.2, 1)
    local blink = glow.sceneObject:AddComponent("PlayBlink")
    blink.timeInterval = 0.08
    blink.blinkCount = 2
    blink.endShow = false
    glow.transform.localScale = E.Vector3(0, 0, 1)
    peg.bink = blink
    local ball = size * 0.5 + gapW * 0.45
    for _, side in ipairs({-1, 1}) do
        local points = {}
        local spots = {{0, ball}, {side * gapW * 0.5, ball + gapH * 0.2}, {side * gapW, ball - gapH}}
        for i, spot in ipairs(spots) do
            local _, rect = Ui.Node(go.transform, (side < 0 and "L" or "R") .. i, At(spot[1], spot[2], 1, 1))
            points[i] = rect.sceneObject
        end
        if side < 0 then peg.leftLines = points else peg.rightLines = points end
    end
    go:SetActive(false)
    return peg
end

local function ClearBoard()
    if state.board ~= nil then state.board:Clear() end
    for _, go in pairs(state.slotBoxes or {}) do E.Object.Destroy(go) end  -- slots count from 0
    if state.pegTemplate ~= nil then E.Object.Destroy(state.pegTemplate.sceneObject) end
    state.slotBoxes, state.slotLabels, state.pegTemplate, state.litBox = {}, {}, nil, nil
end

local function BuildBoard()
    ClearBoard()
    local rows = state.rows
    local gapW, gapH = Gaps(rows)
    state.pegTemplate = MakePegTemplate(ui.templates, rows)
    local board = state.board
    board.template = state.pegTemplate
    board.gapWidth, board.gapHight = gapW, gapH
    board.LineCount = rows
    board.firstNode = nil
    board:Create()
    -- Slot s lies below the last row, s right bounces from the left edge.
    local top = BOARD_H / 2
    local boxW = math.min(90, gapW * 1.9)
    for s = 0, rows do
        local x = gapW * (2 * s - rows)
        local _, go, rect = Ui.Image(ui.slots, "Slot_" .. s, ctx.sprite("slot_box"), At(x, top - gapH * rows - 20, boxW, 70))
        state.slotBoxes[s] = go
        local label = Ui.Text(rect, "Pay", "", At(0, 0, boxW, 70), rows == 16 and 20 or 26)
        label.color = E.Color(0.15, 0.1, 0.3, 1)
        label.text = Multiplier(PAYS[rows][s + 1])
        state.slotLabels[s] = label
    end
    local ballSize = math.min(48, gapW * 0.9)
    ui.ball.sizeDelta = E.Vector2(ballSize, ballSize)
    ui.ball.sceneObject:SetActive(false)
end

-- ---- a round ---------------------------------------------------------------------------

local function ShowControls()
    ui.rowsText.text = string.format(ctx.text("plinko_rows"), state.rows)
    ui.betText.text = string.format(ctx.text("plinko_bet"), state.bet)
    local idle = not state.busy
    ui.drop.interactable, ui.rows.interactable, ui.bet.interactable = idle, idle, idle
end

local function Finish(ok, reason) Kit.EndRound(state, ShowControls, ok, reason) end

local function Landed(reply)
    ctx.setBalance(reply.balance)
    local box = state.slotBoxes[reply.slot]
    if box ~= nil then
        state.litBox = box:GetComponent("Image")
        state.litBox.color = LIT
    end
    ui.result.text = string.format(ctx.text("plinko_win"), Multiplier(reply.multiplier_x100), reply.win)
    if reply.win > 0 then ctx.playSound("win") end
    local problem = Kit.BalanceProblem(state, reply)
    Finish(problem == nil, problem)
end

local function Fall(reply)
    if reply.lines ~= state.rows or #reply.path ~= state.rows then
        ui.result.text = string.format(ctx.text("plinko_error"), "a path for another board")
        return Finish(false, "the reply's path does not fit the board")
    end
    -- The server's bounces say true for right; the ball's decisions say true for left.
    local decisions = {}
    for i, right in ipairs(reply.path) do decisions[i] = not right end
    local ball = ui.ballComponent
    ball.sceneObject:SetActive(true)
    ball:SetRunData(decisions)
    local onPeg = function() ctx.playSound("peg") end
    ball:Run(BALL_SPEED, state.board:GetFirstNode(), onPeg, onPeg, function() Landed(reply) end)
end

local function Drop()
    if state.busy then return end
    Kit.BeginRound(ctx, state, ui.result)
    if state.litBox ~= nil then state.litBox.color = E.Color(1, 1, 1, 1) end
    ShowControls()
    ctx.playSound("drop")
    Kit.Request(ctx, "Plinko", {bet = state.bet, lines = state.rows}, function() return state end, ui.result,
                "plinko_error", Finish, Fall)
end

-- ---- the game table --------------------------------------------------------------------

function Game.Enter(context)
    ctx = context
    ctx.addTexts(TEXTS)
    state = {rows = 12, bet = DEFAULT_BET, busy = false}
    ui = {}
    local root = ctx.root
    Kit.Backdrop(ctx, "PLINKO")
    local _, boardRect = Ui.Node(root, "Plinko", At(0, 120, BOARD_W, BOARD_H))
    ui.templates = select(2, Ui.Node(boardRect, "Templates", At(0, 0, 1, 1)))
    local _, pegs = Ui.Node(boardRect, "Pegs", At(0, 0, BOARD_W, BOARD_H))
    ui.slots = select(2, Ui.Node(boardRect, "Slots", At(0, 0, BOARD_W, BOARD_H)))
    local _, ballGo, ballRect = Ui.Image(boardRect, "Ball", ctx.sprite("ball"), At(0, 0, 48, 48))
    ui.ball = ballRect
    ui.ballComponent = ballGo:AddComponent("PlinkoBall")
    state.board = boardRect.sceneObject:AddComponent("PlinkoCreator")
    state.board.ItemParent = pegs
    ui.result = Ui.Text(root, "Result", "", At(0, -520, 1000, 100), 64)
    ui.drop, ui.dropText = Button(root, "Play", ctx.commonSprite("btn_green"), 360, 120, 0, -680, Drop)
    ui.dropText.text = ctx.text("plinko_drop")
    ui.rows, ui.rowsText = Button(root, "Rows", ctx.commonSprite("btn_grey"), 300, 100, -340, -820, function()
        state.rows = Cycle(ROWS, state.rows)
        BuildBoard()
        ShowControls()
    end)
    ui.bet, ui.betText = Button(root, "Bet", ctx.commonSprite("btn_grey"), 300, 100, 340, -820, function()
        state.bet = Cycle(BETS, state.bet)
        ShowControls()
    end)
    Kit.BackButton(ctx)
    BuildBoard()
    ShowControls()
end

function Game.Leave()
    if state == nil then return end
    Kit.Leave(ctx, state, ClearBoard, function() state, ui = nil, nil end)
end

function Game.PlayRound(onDone)
    if Kit.TakeRound(state, DEFAULT_BET, onDone) then Drop() end
end

return Game
