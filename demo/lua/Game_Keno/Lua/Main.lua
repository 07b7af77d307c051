-- Keno: pick 1 to 10 of the numbers 1 to 80 by tapping them (or a quick pick), then the
-- server draws 20; the host's keno release rolls them in one by one and each pick drawn
-- lights up as a hit.
local E = Host.Engine
local Ui = require("Start.Lua.Demo.Ui")
local Kit = require("Start.Lua.Demo.GameKit")

local Game = {}

local BETS = {10, 50, 100, 500}
local DEFAULT_BET = 100
local MAX_PICKS = 10
local QUICK_PICKS = 6
-- The scripted player's picks (fixed, so that its rounds repeat with the server's seed).
local PLAYER_PICKS = {7, 21, 33, 48, 60}
local COLUMNS, CELL, CELL_STEP = 10, 100, 104
local BALL = 50
local BALLS_Y = 600
-- The number colours of the drawn balls (BallController picks one per ball).
local NUMBER_COLOURS = {{0.7, 0.1, 0.1}, {0.1, 0.3, 0.7}, {0.1, 0.5, 0.2}, {0.5, 0.2, 0.6}, {0.2, 0.2, 0.2}}
local DRAWN_TINT = E.Color(1, 0.9, 0.55, 1)
local PLAIN = E.Color(1, 1, 1, 1)
-- What 0 to p hits pay with p picks, in hundredths (the server's table; shown while picking).
local PAYS = {
    {0, 300}, {0, 100, 900}, {0, 0, 200, 2500}, {0, 0, 100, 500, 8000}, {0, 0, 0, 300, 1500, 20000},
    {0, 0, 0, 100, 500, 5000, 20000}, {0, 0, 0, 100, 200, 1000, 5000, 50000},
    {0, 0, 0, 0, 200, 500, 2000, 10000, 50000}, {0, 0, 0, 0, 100, 300, 1000, 5000, 20000, 50000},
    {0, 0, 0, 0, 0, 200, 500, 2000, 10000, 20000, 50000},
}

local TEXTS = {
    en = {keno_draw = "DRAW", keno_quick = "QUICK PICK", keno_clear = "CLEAR", keno_bet = "BET %d",
          keno_picks = "Pick up to 10 numbers: %d picked, all hit pays x%s", keno_win = "%d hits  x%s  WIN %d",
          keno_error = "No result: %s"},
    pt = {keno_draw = "SORTEAR", keno_quick = "SURPRESA", keno_clear = "LIMPAR", keno_bet = "APOSTA %d",
          keno_picks = "Escolha até 10 números: %d escolhidos, todos certos paga x%s",
          keno_win = "%d acertos  x%s  GANHO %d", keno_error = "Sem resultado: %s"},
}

local ctx, ui, state

local At, Multiplier = Kit.At, Kit.Multiplier
local LABEL_SIZE = 40

local function Button(parent, name, sprite, w, h, x, y, onClick)
    return Kit.Button(ctx, parent, name, sprite, w, h, x, y, onClick, LABEL_SIZE)
end

-- ---- the board -------------------------------------------------------------------------

local function ShowCell(n)
    local cell = ui.cells[n]
    local hit = state.hits[n]
    cell.image.sprite = hit and ui.looks.hit or (state.picked[n] and ui.looks.picked or ui.looks.cell)
    cell.image.color = (state.drawn[n] and not hit) and DRAWN_TINT or PLAIN
end

local function ShowControls()
    local idle = not state.busy
    ui.play.interactable = idle and #state.picks > 0
    ui.quick.interactable, ui.clear.interactable, ui.bet.interactable = idle, idle, idle
    ui.betText.text = string.format(ctx.text("keno_bet"), state.bet)
end

local function ShowPicks()
    local pays = PAYS[#state.picks]
    ui.result.text = string.format(ctx.text("keno_picks"), #state.picks, Multiplier(pays and pays[#pays] or 0))
end

-- Forgets the last draw's marks (the picks stay).
local function ClearDraw()
    state.hits, state.drawn = {}, {}
    for n = 1, 80 do ShowCell(n) end
end

local function SetPicks(list)
    ClearDraw()
    state.picks, state.picked = {}, {}
    for _, n in ipairs(list) do
        state.picks[#state.picks + 1] = n
        state.picked[n] = true
    end
    for n = 1, 80 do ShowCell(n) end
    ShowPicks()
    ShowControls()
end

local function Toggle(n)
    if state.busy then return end
    local list = {}
    for _, p in ipairs(state.picks) do
        if p ~= n then list[#list + 1] = p end
    end
    if not state.picked[n] then
        if #state.picks >= MAX_PICKS then return end
        list[#list + 1] = n
    end
    SetPicks(list)
end

-- Quick pick: distinct numbers from a fixed sequence (a small linear congruential walk), so
-- that nothing on the screen depends on a random source of the script's own.
local function QuickPick()
    local list, taken = {}, {}
    while #list < QUICK_PICKS do
        state.walk = (state.walk * 1103515245 + 12345) % 2147483648
        local n = state.walk % 80 + 1
        if not taken[n] then
            taken[n] = true
            list[#list + 1] = n
        end
    end
    SetPicks(list)
end

local function BuildBoard(parent)
    ui.cells = {}
    local rows = 80 / COLUMNS
    for n = 1, 80 do
        local col, row = (n - 1) % COLUMNS, (n - 1) // COLUMNS
        local x = (col - (COLUMNS - 1) / 2) * CELL_STEP
        local y = ((rows - 1) / 2 - row) * CELL_STEP
        local button, label = Button(parent, "Cell_" .. n, ui.looks.cell, CELL, CELL, x, y, function() Toggle(n) end)
        label.text = tostring(n)
        label.color = E.Color(0.15, 0.1, 0.3, 1)
        ui.cells[n] = {image = button.sceneObject:GetComponent("Image")}
    end
end

-- ---- the draw --------------------------------------------------------------------------

-- The release asks for its ball looks and its release sound by the names of its own
-- bundles; they are handed this game's ball and the demo's keno_ball sound under those names.
local function LendLooks(resources)
    local ball = ctx.sprite("ball")
    for k = 6, 10 do
        if ball ~= nil then resources:AddCatch("game_keno/atalas", "keno_ball0" .. k, "Game_Keno", ball) end
    end
    local clip = resources:GetSound("demo_sound", "keno_ball", "Game_Keno")
    local player = Host.Orvane.SoundPlayerManager.Instance
    if clip ~= nil and player ~= nil then player:AddAudioClip("game_keno/music", "ballout", clip) end
end

-- BallController spaces the balls by their width times the x scale of the first child of
-- "UIRoot" (in its game, the screen's scaled layer). Here the canvas does the scaling, so the
-- ball template's root is made as wide as a ball on the screen divided by that scale, and its
-- look sits on a child of the ball's size. A UIRoot without children gets a layer of scale 1.
local function BallSpacingWidth()
    local uiRoot = E.SceneObject.Find("UIRoot")
    if uiRoot == nil then uiRoot = Ui.Node(ctx.root, "UIRoot", At(0, 0, 1, 1)) end
    if uiRoot.transform.childCount == 0 then ui.layer = Ui.Node(uiRoot.transform, "KenoLayer", At(0, 0, 1, 1)) end
    local layerScale = uiRoot.transform:GetChild(0).localScale.x
    return BALL * ctx.root.lossyScale.x / (layerScale ~= 0 and layerScale or 1)
end

local function Finish(ok, reason) Kit.EndRound(state, ShowControls, ok, reason) end

local function Drawn(reply)
    ctx.setBalance(reply.balance)
    ui.result.text = string.format(ctx.text("keno_win"), #reply.hits, Multiplier(reply.multiplier_x100), reply.win)
    if reply.win > 0 then ctx.playSound("win") end
    local problem = Kit.BalanceProblem(state, reply)
    Finish(problem == nil, problem)
end

local function Release(reply)
    if #reply.drawn ~= 20 then
        ui.result.text = string.format(ctx.text("keno_error"), #reply.drawn .. " numbers drawn")
        return Finish(false, "the reply draws " .. #reply.drawn .. " numbers")
    end
    local looks, arrived = {}, 0
    for i, n in ipairs(reply.drawn) do looks[i] = n % #NUMBER_COLOURS end
    local round = state
    -- Spaced for the canvas scale of now (the screen may have changed since the last draw).
    ui.ballTemplate.sizeDelta = E.Vector2(BallSpacingWidth(), BALL)
    state.release:RunALottery(reply.drawn, function(n)
        if state ~= round then return end
        arrived = arrived + 1
        state.drawn[n] = true
        state.hits[n] = state.picked[n] or nil
        ShowCell(n)
        if arrived == #reply.drawn then Drawn(reply) end
    end, ctx.fast, looks)
end

local function Play()
    if state.busy or #state.picks == 0 then return end
    Kit.BeginRound(ctx, state, ui.result)
    ClearDraw()
    ShowControls()
    Kit.Request(ctx, "Keno", {bet = state.bet, picks = state.picks}, function() return state end, ui.result,
                "keno_error", Finish, Release)
end

local function MakeRelease(parent)
    local _, balls = Ui.Node(parent, "Balls", At(0, BALLS_Y, 1040, BALL))
    local ballGo
    ballGo, ui.ballTemplate = Ui.Node(parent, "BallTemplate", At(0, 0, BALL, BALL))
    local ballImage = Ui.Image(ballGo.transform, "Look", ui.looks.ball, At(0, 0, BALL, BALL))
    local movement = ballGo:AddComponent("BallMovement")
    movement.image = ballImage
    local numberGo = Ui.Node(ballGo.transform, "Number", At(0, 0, BALL, BALL))
    local number = numberGo:AddComponent("RichTextLabel")
    number.fontSize, number.alignment = 24, E.TextAnchor.MiddleCenter
    movement.numberLabel = number
    ballGo:SetActive(false)
    local releaseGo = Ui.Node(parent, "Release", At(0, 0, 1, 1))
    local release = releaseGo:AddComponent("BallController")
    release.startPos = select(2, Ui.Node(parent, "Start", At(580, BALLS_Y + 160, 1, 1)))
    release.midPos = select(2, Ui.Node(parent, "Mid", At(495, BALLS_Y, 1, 1)))
    release.endPos = select(2, Ui.Node(parent, "End", At(495, BALLS_Y, 1, 1)))
    release.ballPrefab = ballGo
    release.ballParent = balls
    release.rotateSpeed = 0  -- the numbers stay upright to be read
    local colours = {}
    for i, c in ipairs(NUMBER_COLOURS) do colours[i] = E.Color(c[1], c[2], c[3], 1) end
    release.colors = colours
    return release
end

-- ---- the game table --------------------------------------------------------------------

function Game.Enter(context)
    ctx = context
    ctx.addTexts(TEXTS)
    state = {bet = DEFAULT_BET, busy = false, picks = {}, picked = {}, hits = {}, drawn = {}, walk = 27}
    ui = {looks = {cell = ctx.sprite("cell"), picked = ctx.sprite("cell_picked"), hit = ctx.sprite("cell_hit"),
                   ball = ctx.sprite("ball")}}
    local root = ctx.root
    Kit.Backdrop(ctx, "KENO")
    local keno = Ui.Node(root, "Keno", At(0, 0, 1080, 1920))
    local _, board = Ui.Node(keno.transform, "Board", At(0, 100, COLUMNS * CELL_STEP, 8 * CELL_STEP))
    BuildBoard(board)
    LendLooks(Host.Orvane.ResourcesManager.Instance)
    state.release = MakeRelease(keno.transform)
    ui.result = Ui.Text(root, "Result", "", At(0, -420, 1040, 100), 44)
    ui.play, ui.playText = Button(root, "Play", ctx.commonSprite("btn_green"), 360, 120, 0, -580, Play)
    ui.playText.text = ctx.text("keno_draw")
    ui.quick, ui.quickText = Button(root, "Quick", ctx.commonSprite("btn_grey"), 320, 100, -360, -740, QuickPick)
    ui.quickText.text = ctx.text("keno_quick")
    ui.clear, ui.clearText = Button(root, "Clear", ctx.commonSprite("btn_grey"), 320, 100, 0, -740, function()
        SetPicks({})
    end)
    ui.clearText.text = ctx.text("keno_clear")
    ui.bet, ui.betText = Button(root, "Bet", ctx.commonSprite("btn_grey"), 320, 100, 360, -740, function()
        state.bet = Kit.Cycle(BETS, state.bet)
        ShowControls()
    end)
    Kit.BackButton(ctx, LABEL_SIZE)
    SetPicks({})
end

function Game.Leave()
    if state == nil then return end
    Kit.Leave(ctx, state, function()
        if ui.layer ~= nil then E.Object.Destroy(ui.layer) end
    end, function() state, ui = nil, nil end)
end

function Game.PlayRound(onDone)
    if not Kit.TakeRound(state, DEFAULT_BET, onDone) then return end
    SetPicks(PLAYER_PICKS)
    Play()
end

return Game
