-- What each game shows after a round, compared with the reply: nil when it matches, else
-- the difference.
local Shown = {}

local function Find(ctx, path)
    local t = ctx.root:Find(path)
    assert(t ~= nil, "no object " .. path)
    return t
end

local function Text(ctx, path) return Find(ctx, path).sceneObject:GetComponent("Text").text end

local function Balance(ctx, reply, before)
    local bet = ctx.requests[#ctx.requests].bet
    if ctx.balance() ~= reply.balance then
        return "the balance shows " .. ctx.balance() .. ", the reply says " .. reply.balance
    end
    if reply.balance ~= before - bet + reply.win then return "the server's balance is off" end
end

local function ResultShows(ctx, reply)
    local text = Text(ctx, "Result")
    local x = string.format("%.2f", reply.multiplier_x100 / 100):gsub("0$", "")
    if not text:find("x" .. x, 1, true) or not text:find(tostring(reply.win), 1, true) then
        return "the result reads '" .. text .. "' for x" .. x .. " and " .. reply.win
    end
end

function Shown.plinko(ctx, reply, before)
    local ball = Find(ctx, "Plinko/Ball").position
    local box = Find(ctx, "Plinko/Slots/Slot_" .. reply.slot).position
    if math.abs(ball.x - box.x) > 2 then
        return string.format("the ball ended at x %.1f, slot %d is at %.1f", ball.x, reply.slot, box.x)
    end
    return ResultShows(ctx, reply) or Balance(ctx, reply, before)
end

function Shown.wheel(ctx, reply, before)
    -- The segment under the pointer at the top: the wheel's turn, counter-clockwise.
    local z = Find(ctx, "Wheel/Disc").localEulerAngles.z % 360
    local segment = math.floor(z / 30) % 12
    if segment ~= reply.segment then
        return string.format("the pointer shows segment %d (z %.1f), the reply %d", segment, z, reply.segment)
    end
    return ResultShows(ctx, reply) or Balance(ctx, reply, before)
end

function Shown.keno(ctx, reply, before)
    local hit = {}
    for _, n in ipairs(reply.hits) do hit[n] = true end
    local drawn = {}
    for _, n in ipairs(reply.drawn) do drawn[n] = true end
    for n = 1, 80 do
        local look = Find(ctx, "Keno/Board/Cell_" .. n).sceneObject:GetComponent("Image").sprite
        local name = look and look.name or "none"
        local want = hit[n] and "cell_hit" or nil
        if (want ~= nil and name ~= want) or (want == nil and name == "cell_hit") then
            return "cell " .. n .. " shows " .. name .. (hit[n] and ", a hit" or ", no hit")
        end
    end
    local balls = Find(ctx, "Keno/Balls")
    if balls.childCount ~= #reply.drawn then return balls.childCount .. " balls for 20 drawn" end
    for i = 1, #reply.drawn do
        local label = balls:GetChild(i - 1):Find("Number").sceneObject:GetComponent("RichTextLabel").text
        if label ~= tostring(reply.drawn[i]) then
            return "ball " .. i .. " reads " .. label .. ", drawn " .. reply.drawn[i]
        end
    end
    return ResultShows(ctx, reply) or Balance(ctx, reply, before)
end

-- A refused round: the error is on screen, the play button takes presses again and the
-- balance is untouched.
function Shown.refusal(ctx, reason, before)
    local text = Text(ctx, "Result")
    if not text:find(reason, 1, true) then return "the result reads '" .. text .. "', not the error" end
    local play = Find(ctx, "Play").sceneObject:GetComponent("Button")
    if not play.interactable then return "the play button stays disabled" end
    if ctx.balance() ~= before then return "the balance moved" end
end

return Shown
