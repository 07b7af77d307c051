-- Plays the slot against the real demo server through a stand-in context and checks what
-- it shows. Start.Lua.TestConfig (written by the test) gives the server's port, the proto
-- text, the player and the mode:
--   rounds  play `rounds` rounds, then one refused spin, then one more round, then check
--           the balance with the server and leave
--   click   wait for a round started by a pointer click on the spin button (the test's
--           --input clicks it over and over), check it, and quit
--   shot    play rounds until the first big win and quit 0.36 s (simulated) into its show,
--           the lines lit, the ripple under way, the multiplier label in flight (the picture)
GameMain = {}

local Config = require("Start.Lua.TestConfig")
local Context = require("Start.Lua.StandInContext")
local Game = require("Game_Slot.Lua.Main")

local failed = false

local function Quit()
    Host.Orvane.UpdateManager.Instance:QuitApp()
end

local function Check(condition, what)
    if not condition and not failed then
        failed = true
        Host.Engine.Debug.LogError("slot check failed: " .. what)
        Quit()
    end
    return condition
end

-- The symbol ids the reels' pictures show, server order (reel by reel, top row first).
local function ShownSymbols(ctx)
    local reels = ctx.root:Find("Slot/Machine/Grid/Reels")
    local shown = {}
    for r = 0, 4 do
        local reel = reels:GetChild(r):GetComponent("ThalorReel")
        for k = 0, 2 do
            local name = reel.list[3 - k].icon.sprite.name
            shown[#shown + 1] = tonumber(name:match("sym_(%d)"))
        end
    end
    return shown
end

local function CheckRound(ctx, round, ok, reason, before)
    local reply = ctx.lastReply
    if not Check(ok, "round " .. round .. ": " .. tostring(reason)) then return false end
    local shown = ShownSymbols(ctx)
    Check(table.concat(shown, ",") == table.concat(reply.symbols, ","),
          "round " .. round .. " shows " .. table.concat(shown, ",") .. ", the server sent " ..
          table.concat(reply.symbols, ","))
    Check(ctx.balance() == reply.balance, "round " .. round .. " balance " .. ctx.balance())
    Check(reply.balance == before - ctx.lastRequest.fields.bet + reply.win, "round " .. round .. " server balance")
    local stops = 0
    for _, s in ipairs(ctx.sounds) do if s == "reel_stop" then stops = stops + 1 end end
    Check(ctx.sounds[1] == "spin" and stops == 5, "round " .. round .. " sounds " .. table.concat(ctx.sounds, ","))
    Check((reply.win > 0) == (#reply.lines > 0), "round " .. round .. " win and lines")
    if reply.win > 0 then
        Check(ctx.sounds[#ctx.sounds] == "win" or ctx.sounds[#ctx.sounds] == "bigwin", "round " .. round .. " win sound")
        local blinks = 0
        local machine = ctx.root:Find("Slot/Machine")
        for i = 0, machine.childCount - 1 do
            local blink = machine:GetChild(i):GetComponent("PlayBlink")
            if blink ~= nil then blinks = blinks + 1 end
        end
        Check(blinks == #reply.lines, "round " .. round .. " highlights " .. blinks .. " lines")
    end
    print(string.format("slot round %d: symbols %s win %d balance %d", round, table.concat(reply.symbols, ","),
                        reply.win, reply.balance))
    ctx.sounds = {}
    return true
end

local function PlayRounds(ctx, count, onDone)
    local round = 0
    local function Next()
        round = round + 1
        if round > count then
            onDone()
            return
        end
        local before = ctx.balance()
        Game.PlayRound(function(ok, reason)
            if CheckRound(ctx, round, ok, reason, before) then Next() end
        end)
    end
    Next()
end

local function Refusal(ctx, onDone)
    local before = ctx.balance()
    local shownBefore = table.concat(ShownSymbols(ctx), ",")
    ctx.betOverride = 0
    Game.PlayRound(function(ok, reason)
        Check(not ok and reason:find("bet") ~= nil, "the refusal reads " .. tostring(reason))
        local message = ctx.root:Find("Slot/Message")
        Check(message.sceneObject.activeSelf and message:Find("Text"):GetComponent("Text").text:find(reason, 1, true),
              "the refusal is shown")
        Check(ctx.root:Find("Slot/Spin"):GetComponent("Button").interactable, "the spin button is back")
        Check(ctx.balance() == before, "the balance after the refusal " .. ctx.balance())
        Check(table.concat(ShownSymbols(ctx), ",") == shownBefore, "the reels after the refusal")
        print("slot refusal shown: " .. reason)
        ctx.sounds = {}
        onDone()
    end)
end

function GameMain.Start()
    Context.Open(Config, function(ctx)
        Game.Enter(ctx)
        if Config.mode == "click" then
            local before = ctx.balance()
            local spin = ctx.root:Find("Slot/Spin")
            local button = spin:GetComponent("Button")
            -- One clicked round: after its request the button no longer takes the pointer.
            local request = ctx.request
            function ctx.request(kind, fields, onReply)
                spin:GetComponent("Image").raycastTarget = false
                request(kind, fields, onReply)
            end
            Host.LuaTimer.Add(100, 100, function()
                local reply = ctx.lastReply
                if reply == nil or reply.symbols == nil or not button.interactable then return true end
                if CheckRound(ctx, 1, true, nil, before) then print("slot clicked round shown") end
                Quit()
                return false
            end)
            return
        end
        if Config.mode == "shot" then
            ctx.onSound = function(name)
                if name ~= "bigwin" then return end
                Host.Engine.DOVirtual.DelayedCall(0.36, Quit)
            end
            PlayRounds(ctx, Config.rounds, function() Check(false, "no big win to take a picture of") end)
            return
        end
        PlayRounds(ctx, Config.rounds, function()
            Refusal(ctx, function()
                PlayRounds(ctx, 1, function()
                    ctx.request("Login", {player_id = Config.player}, function(reply)
                        Check(reply ~= nil and reply.balance == ctx.balance(),
                              "the server's balance " .. tostring(reply and reply.balance))
                        Game.Leave()
                        Host.LuaTimer.Add(100, 0, function()
                            Check(ctx.root.childCount == 0, "the slot left objects behind")
                            if not failed then print("slot rounds passed, balance " .. ctx.balance()) end
                            Quit()
                            return false
                        end)
                    end)
                end)
            end)
        end)
    end, function(reason) Check(false, reason) end)
end
