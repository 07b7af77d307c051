-- What the demo's small games (plinko, keno, wheel) build and do alike: their layout helper,
-- their labelled buttons, multiplier texts, and the steps of a round every one of them takes
-- (start it, send its request, check the balance the server reports, end it).
-- A game's round state holds bet, busy, before (the balance at its start), betPlaced and
-- onDone (the caller's callback for the round, if any).
local Ui = require("Start.Lua.Demo.Ui")

local GameKit = {}

-- The layout of a node centred at (x, y) from its parent's centre, w x h.
function GameKit.At(x, y, w, h) return {pos = {x, y}, size = {w, h}} end

-- A 9-sliced button with a label (fontSize, 44 unless given); a press clicks, then onClick().
-- Returns the Button and its label.
function GameKit.Button(ctx, parent, name, sprite, w, h, x, y, onClick, fontSize)
    local button, _, rect = Ui.Button(parent, name, sprite, GameKit.At(x, y, w, h), function()
        ctx.playSound("click")
        onClick()
    end, nil, true)
    return button, Ui.Text(rect, "Text", "", GameKit.At(0, 0, w, h), fontSize or 44)
end

-- A multiplier given in hundredths as text: 150 -> "1.5", 1000 -> "10.0", 50 -> "0.5".
function GameKit.Multiplier(x100)
    local text = string.format("%.2f", x100 / 100):gsub("0$", "")
    return text
end

-- The entry after `value` in `list`, round to the start (the first when value is not there).
function GameKit.Cycle(list, value)
    for i, v in ipairs(list) do
        if v == value then return list[i % #list + 1] end
    end
    return list[1]
end

-- A round begins: the game is busy, the balance and the bet are noted, the last result goes.
function GameKit.BeginRound(ctx, state, resultLabel)
    state.busy = true
    state.before = ctx.balance()
    state.betPlaced = state.bet
    resultLabel.text = ""
end

-- Sends the round's request `kind` with `body`. A reply for a game left meanwhile (current()
-- no longer gives the state of now) is dropped; a failed request is shown on resultLabel with
-- the text `errorKey` and ends the round by finish(false, error); a reply goes to onReply.
function GameKit.Request(ctx, kind, body, current, resultLabel, errorKey, finish, onReply)
    local round = current()
    ctx.request(kind, body, function(reply, err)
        if current() ~= round then return end
        if reply == nil then
            resultLabel.text = string.format(ctx.text(errorKey), tostring(err))
            return finish(false, tostring(err))
        end
        onReply(reply)
    end)
end

-- Why the balance the server reports is not the one before the round less the bet plus the
-- win; nil when it is.
function GameKit.BalanceProblem(state, reply)
    local expected = state.before - state.betPlaced + reply.win
    if reply.balance == expected then return nil end
    return string.format("balance %d, expected %d - %d + %d", reply.balance, state.before, state.betPlaced,
                         reply.win)
end

-- A round ends: the game is idle again (showControls() shows it so) and the round's caller,
-- if any, hears once how it went.
function GameKit.EndRound(state, showControls, ok, reason)
    state.busy = false
    showControls()
    local done = state.onDone
    state.onDone = nil
    if done ~= nil then done(ok, reason) end
end

-- The game's backdrop on its root: the background picture and the title.
function GameKit.Backdrop(ctx, title)
    Ui.Image(ctx.root, "Background", ctx.sprite("bg"), {anchorMin = {0, 0}, anchorMax = {1, 1}})
    Ui.Text(ctx.root, "Title", title, GameKit.At(0, 820, 800, 120), 80)
end

-- The button back to the lobby, top left (its empty label sized as the game's others).
function GameKit.BackButton(ctx, fontSize)
    return GameKit.Button(ctx, ctx.root, "Back", ctx.commonSprite("btn_back"), 120, 120, -440, 820, function()
        ctx.back()
    end, fontSize)
end

-- A caller asks for a round at `bet`: true when the game (its state, nil once left) takes it
-- and will tell onDone how it went; else onDone hears at once that the game is not ready.
function GameKit.TakeRound(state, bet, onDone)
    if state == nil or state.busy then
        onDone(false, "the game is not ready")
        return false
    end
    state.bet = bet
    state.onDone = onDone
    return true
end

-- Leaves the game: cleanup() (when given) removes what the game made beyond its root, the
-- root is emptied (at the end of the frame), forget() drops the game's state, and then a
-- round in play hears that it ended.
function GameKit.Leave(ctx, state, cleanup, forget)
    local done = state.onDone
    if cleanup ~= nil then cleanup() end
    for i = ctx.root.childCount - 1, 0, -1 do Host.Engine.Object.Destroy(ctx.root:GetChild(i).sceneObject) end
    forget()
    if done ~= nil then done(false, "left the game") end
end

return GameKit
