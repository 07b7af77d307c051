-- The 5 x 3 slot machine: a bet, a spin button, the reels stopping one by one on the
-- server's result, and the win shown (Wins.lua). Game.PlayRound presses the same spin
-- button handler a player does.
local Ui = require("Game_Slot.Lua.Ui")
local Reels = require("Game_Slot.Lua.Reels")
local Wins = require("Game_Slot.Lua.Wins")
local Star = require("Game_Slot.Lua.Star")
local Texts = require("Game_Slot.Lua.Texts")
local Delays = require("Game_Slot.Lua.Delays")

local E = Host.Engine

local Game = {}

local BETS = {50, 100, 200, 500}
local DEFAULT_BET = 2
local SYMBOLS = 8
-- The screen a new machine shows before its first spin (no win on any line).
local START_SYMBOLS = {0, 3, 6, 1, 4, 7, 2, 5, 0, 3, 6, 1, 4, 7, 2}

local S = nil  -- the running game's state; nil when it is not entered

local function Text(key, ...)
    return string.format(S.ctx.text(key), ...)
end

local function ShowMessage(text)
    S.message.text = text
    S.messagePanel:SetActive(text ~= "")
end

local function SetSpinEnabled(enabled)
    S.spinButton.interactable = enabled
    S.spinImage.sprite = S.ctx.commonSprite(enabled and "btn_green" or "btn_grey")
    S.betMinus.interactable = enabled
    S.betPlus.interactable = enabled
end

local function ShowBet()
    S.betLabel.text = Text("slot_bet", BETS[S.betIndex])
end

local function ChangeBet(step)
    if S.busy then return end
    S.ctx.playSound("click")
    S.betIndex = math.max(1, math.min(#BETS, S.betIndex + step))
    ShowBet()
end

-- The round is over: the button is back and whoever waits on the round hears of it.
local function Finish(ok, reason)
    S.busy = false
    SetSpinEnabled(true)
    local waiting = S.onRound
    S.onRound = nil
    if waiting then waiting(ok, reason) end
end

local function OnReply(spin, reply, err)
    if S == nil or S.spin ~= spin then return end
    if reply == nil or reply.symbols == nil or #reply.symbols ~= Reels.COUNT * Reels.ROWS then
        local reason = err or "the reply holds no 15 symbols"
        S.ctx.setBalance(spin.balance)
        -- The reels come back to the screen the last round showed.
        S.reels:Stop(S.shown, nil, function()
            ShowMessage(Text("slot_error", reason))
            Finish(false, reason)
        end)
        return
    end
    local expected = spin.balance - spin.bet + (reply.win or 0)
    S.shown = reply.symbols
    S.reels:Stop(reply.symbols, function() S.ctx.playSound("reel_stop") end, function()
        S.winLabel.text = (reply.win or 0) > 0 and Text("slot_win", reply.win) or ""
        S.wins:Show(reply, spin.bet, function()
            S.ctx.setBalance(reply.balance)
            if reply.balance ~= expected then
                local reason = Text("slot_balance_mismatch", reply.balance, expected)
                ShowMessage(reason)
                Finish(false, reason)
            else
                Finish(true)
            end
        end)
    end)
end

-- The spin button's handler (also the scripted player's).
local function Spin()
    if S == nil or S.busy then return false end
    S.busy = true
    SetSpinEnabled(false)
    ShowMessage("")
    S.winLabel.text = ""
    S.wins:Clear()
    local spin = {bet = BETS[S.betIndex], balance = S.ctx.balance()}
    S.spin = spin
    S.ctx.playSound("spin")
    S.ctx.setBalance(spin.balance - spin.bet)
    S.reels:Spin()
    S.ctx.request("Spin", {bet = spin.bet}, function(reply, err) OnReply(spin, reply, err) end)
    return true
end

local function LoadSkeletonData()
    local ok, data = pcall(Host.Orvane.AssetBundleMgr.GetAsset, "game_slot", "star", E.AssetKind.SkeletonData,
                           "Game_Slot")
    if not ok or data == nil then
        E.Debug.LogWarning("slot: no skeleton data 'star' in game_slot: " .. tostring(data))
        return nil
    end
    return data
end

local function Build(ctx)
    local screen = Ui.Node("Slot", ctx.root, 0, 0, 0, 0)
    screen.transform.anchorMin = E.Vector2(0, 0)
    screen.transform.anchorMax = E.Vector2(1, 1)
    S.screen = screen
    local bg = Ui.Image("Bg", screen.transform, ctx.sprite("bg"), 0, 0, 0, 0)
    bg.rectTransform.anchorMin = E.Vector2(0, 0)
    bg.rectTransform.anchorMax = E.Vector2(1, 1)

    local sprites = {}
    for id = 0, SYMBOLS - 1 do sprites[id + 1] = ctx.sprite("sym_" .. id) end
    local machine = Ui.Node("Machine", screen.transform, 1000, 640, 0, 200)
    S.reels = Reels.new(machine.transform, sprites, S.delays)
    S.shown = START_SYMBOLS
    S.reels:Show(S.shown)
    -- The window shows three rows. The UI has no clipping, so two plates above and below
    -- it hide the cells that enter and leave (the top one carries the title, the bottom
    -- one the win); the frame goes over their inner edges.
    local plate = E.Color(0.22, 0.1, 0.38, 1)
    local panel = ctx.commonSprite("panel")
    local top = Ui.Image("TopPlate", machine.transform, panel, 1000, 200, 0, 376, plate)
    Ui.Label("Title", top.transform, Text("slot_title"), 64, 900, 120, 0, 30, E.Color(1, 0.85, 0.35, 1))
    local bottom = Ui.Image("BottomPlate", machine.transform, panel, 1000, 200, 0, -376, plate)
    S.winLabel = Ui.Label("Win", bottom.transform, "", 64, 900, 120, 0, -24, E.Color(1, 0.9, 0.3, 1))
    Ui.Image("Frame", machine.transform, ctx.sprite("frame"), 1000, 640, 0, 0)

    local star = Star.new(sprites, ctx.sprite("skel_star_rays"), LoadSkeletonData(), S.pace)
    S.wins = Wins.new(ctx, machine.transform, S.reels, star, S.delays)

    S.betMinus = Ui.Button("BetMinus", screen.transform, ctx.commonSprite("btn_red"), "-", 120, 120, -330, -420,
                           function() ChangeBet(-1) end)
    S.betPlus = Ui.Button("BetPlus", screen.transform, ctx.commonSprite("btn_green"), "+", 120, 120, 330, -420,
                          function() ChangeBet(1) end)
    S.betLabel = Ui.Label("Bet", screen.transform, "", 60, 480, 120, 0, -420)
    ShowBet()
    local button, caption = Ui.Button("Spin", screen.transform, ctx.commonSprite("btn_green"), Text("slot_spin"),
                                      360, 120, 0, -600, function() Spin() end)
    S.spinButton, S.spinImage = button, button.sceneObject:GetComponent("Image")
    caption.fontSize = 64

    local message = Ui.Image("Message", screen.transform, ctx.commonSprite("panel"), 900, 160, 0, -780)
    S.messagePanel = message.sceneObject
    S.message = Ui.Label("Text", message.transform, "", 44, 860, 140, 0, 0, E.Color(1, 0.9, 0.9, 1))
    ShowMessage("")
end

function Game.Enter(ctx)
    if S ~= nil then Game.Leave() end
    local pace = ctx.fast and 0.35 or 1
    S = {ctx = ctx, delays = Delays.new(pace), betIndex = DEFAULT_BET, busy = false, pace = pace}
    ctx.addTexts(Texts)
    Build(ctx)
end

function Game.Leave()
    if S == nil then return end
    local state = S
    S = nil
    state.wins:Destroy()
    state.reels:Destroy()
    state.delays:Cancel()
    if state.screen ~= nil and not state.screen:IsNull() then E.Object.Destroy(state.screen) end
    Host.Orvane.AssetBundleMgr.ReleaseRequester("Game_Slot")
    local waiting = state.onRound
    if waiting then waiting(false, "left the game") end
end

function Game.PlayRound(onDone)
    if S == nil then
        onDone(false, "the slot is not entered")
        return
    end
    if S.busy then
        onDone(false, "a spin is already running")
        return
    end
    S.onRound = onDone
    Spin()
end

return Game
