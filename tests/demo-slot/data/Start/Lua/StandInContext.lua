-- A small stand-in for the demo's game context: a canvas with a balance label, and
-- requests to the real demo server over the host's TCP client, answered in order.
local E = Host.Engine

local Context = {}

local CODES = {Login = {1, 101, "demo.LoginRequest", "demo.LoginReply"},
               Spin = {2, 102, "demo.SpinRequest", "demo.SpinReply"}}
local ERROR_REPLY = 900
-- On the wall clock: a --fast run's simulated time races ahead of the network.
local TIMEOUT_SECONDS = 30

local function Frame(code, body)
    local buffer = Host.ByteBuffer()
    buffer:WriteInt(2 + #body)
    buffer:WriteShort(code)
    buffer:WriteBytes(body)
    return buffer:ToBytes()
end

local function UiObject(name, parent)
    local go = E.SceneObject(name)
    go:AddComponent("RectTransform")
    if parent ~= nil then go.transform:SetParent(parent, false) end
    return go
end

-- config: {port, proto}; onReady(ctx) once the server is connected and the player logged
-- in, onFail(reason) when that fails.
function Context.Open(config, onReady, onFail)
    local pb = require("pb")
    assert(pb.loadproto(config.proto, "demo.proto"))

    if E.Camera.main == nil then E.SceneObject("Main Camera"):AddComponent("Camera") end
    local canvas = UiObject("Canvas")
    canvas:AddComponent("Canvas")
    local scaler = canvas:AddComponent("CanvasScaler")
    scaler.uiScaleMode = E.UI.CanvasScaler.ScaleMode.ScaleWithScreenSize
    scaler.referenceResolution = E.Vector2(1080, 1920)
    scaler.matchWidthOrHeight = 0
    canvas:AddComponent("GraphicRaycaster")
    local root = UiObject("GameRoot", canvas.transform)
    root.transform.anchorMin = E.Vector2(0, 0)
    root.transform.anchorMax = E.Vector2(1, 1)
    root.transform.sizeDelta = E.Vector2(0, 0)
    local top = UiObject("Balance", canvas.transform)
    top.transform.anchorMin = E.Vector2(0.5, 1)
    top.transform.anchorMax = E.Vector2(0.5, 1)
    top.transform.sizeDelta = E.Vector2(600, 100)
    top.transform.anchoredPosition = E.Vector2(0, -80)
    local label = top:AddComponent("Text")
    label.fontSize = 64
    label.alignment = E.TextAnchor.MiddleCenter
    label.color = E.Color(1, 1, 1, 1)

    local balance = 0
    local pending = {}
    local net = Host.Networks.VbTcpNetwork()
    Host.Orvane.LuaManager.Instance:SetNetWork(net)

    local ctx = {root = root.transform, name = "slot", fast = true, sounds = {}, texts = {}}
    function ctx.balance() return balance end
    function ctx.setBalance(n)
        balance = n
        label.text = tostring(n)
    end
    function ctx.balanceTarget() return top.transform end
    function ctx.sprite(name)
        local sprite = Host.Orvane.ResourcesManager.Instance:GetSprite("game_slot", name, "StandIn")
        if sprite == nil then E.Debug.LogError("stand-in: no sprite " .. name .. " in game_slot") end
        return sprite
    end
    function ctx.commonSprite(name)
        local sprite = Host.Orvane.ResourcesManager.Instance:GetSprite("demo_common", name, "StandIn")
        if sprite == nil then E.Debug.LogError("stand-in: no sprite " .. name .. " in demo_common") end
        return sprite
    end
    function ctx.playSound(name)
        ctx.sounds[#ctx.sounds + 1] = name
        if ctx.onSound then ctx.onSound(name) end
    end
    function ctx.addTexts(tables)
        for key, text in pairs(tables.en) do ctx.texts[key] = text end
    end
    function ctx.text(key) return ctx.texts[key] or key end
    function ctx.back() end
    -- The next request goes out with this bet instead of its own (to draw a refusal).
    ctx.betOverride = nil

    function ctx.request(kind, fields, onReply)
        local codes = CODES[kind]
        if ctx.betOverride ~= nil then
            fields = {bet = ctx.betOverride}
            ctx.betOverride = nil
        end
        local entry = {codes = codes, onReply = onReply}
        local deadline = E.Time.realtimeSinceStartup + TIMEOUT_SECONDS
        entry.timer = Host.LuaTimer.Add(100, 100, function()
            if E.Time.realtimeSinceStartup < deadline then return true end
            for i, e in ipairs(pending) do
                if e == entry then table.remove(pending, i) end
            end
            onReply(nil, "timeout")
            return false
        end)
        pending[#pending + 1] = entry
        ctx.lastRequest = {kind = kind, fields = fields}
        net:SendMessage(Frame(codes[1], pb.encode(codes[3], fields)))
    end

    net.ReceivePkgHandle = function(code, body)
        local entry = table.remove(pending, 1)
        if entry == nil then return end
        Host.LuaTimer.Delete(entry.timer)
        if code == ERROR_REPLY then
            entry.onReply(nil, pb.decode("demo.ErrorReply", body).message)
        else
            local reply = pb.decode(entry.codes[4], body)
            ctx.lastReply = reply
            entry.onReply(reply, nil)
        end
    end
    net.OnConnect = function(_, result)
        if result ~= 0 then
            onFail("no connection to the demo server")
            return
        end
        ctx.request("Login", {player_id = config.player}, function(reply, err)
            if reply == nil then
                onFail("the login failed: " .. tostring(err))
                return
            end
            ctx.setBalance(reply.balance)
            onReady(ctx)
        end)
    end
    net:SetHostPort("127.0.0.1", config.port)
    net:Connect()
end

return Context
