-- A stand-in game for the demo's own tests (the real games are built elsewhere): one
-- request per round with the default bet, checked against the balance as a game must.
-- The test writes it as Game_<Name>/Lua/Main.lua with KIND and FIELDS filled in.
local Game = {}

local KIND = "@KIND@"
local FIELDS = @FIELDS@

local ctx = nil

function Game.Enter(c)
    ctx = c
    local label = Host.Engine.SceneObject("StandIn")
    label:AddComponent("RectTransform")
    label.transform:SetParent(ctx.root, false)
    label:AddComponent("Text").text = ctx.name
end

function Game.Leave() ctx = nil end

function Game.PlayRound(onDone)
    local before = ctx.balance()
    ctx.request(KIND, FIELDS, function(reply, err)
        if reply == nil then
            onDone(false, err)
            return
        end
        local expected = before - FIELDS.bet + reply.win
        if reply.balance ~= expected then
            onDone(false, "balance " .. tostring(reply.balance) .. ", expected " .. tostring(expected))
            return
        end
        ctx.setBalance(reply.balance)
        onDone(true)
    end)
end

return Game
