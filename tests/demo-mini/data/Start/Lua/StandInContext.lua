-- A small stand-in for the demo's game context: a portrait canvas, the art and sound bundles
-- opened from the package, and requests to the real game server over the host's TCP client.
-- It records every reply so that the test can compare the screen with it.
local E = Host.Engine
local pb = require("pb")

local Context = {}

local CODES = {Login = 1, Spin = 2, Plinko = 3, Keno = 4, Wheel = 5}
local ERROR_REPLY = 900

local function Canvas()
    local go = E.SceneObject("Canvas")
    go:AddComponent("RectTransform")
    go:AddComponent("Canvas")
    local scaler = go:AddComponent("CanvasScaler")
    scaler.uiScaleMode = E.UI.CanvasScaler.ScaleMode.ScaleWithScreenSize
    scaler.referenceResolution = E.Vector2(1080, 1920)
    scaler.matchWidthOrHeight = 1
    go:AddComponent("GraphicRaycaster")
    local root = E.SceneObject("GameRoot")
    root:AddComponent("RectTransform")
    local rect = root.transform
    rect:SetParent(go.transform, false)
    rect.anchorMin, rect.anchorMax = E.Vector2(0, 0), E.Vector2(1, 1)
    rect.sizeDelta = E.Vector2(0, 0)
    return rect
end

local function Frame(code, body)
    local buffer = Host.ByteBuffer()
    buffer:WriteInt(2 + #body)
    buffer:WriteShort(code)
    buffer:WriteBytes(body)
    return buffer:ToBytes()
end

-- Builds the context for game `name` and calls onReady(ctx) once logged in (quits the app
-- when the login fails).
-- setup: {port, proto, player, refuseFirst}.
function Context.Create(name, setup, onReady)
    assert(pb.loadproto(setup.proto, "demo.proto"))
    local resources = Host.Orvane.ResourcesManager.Instance
    local sound = Host.Orvane.SoundPlayerManager.Instance
    local bundle = "game_" .. name
    for _, b in ipairs({bundle, "demo_common", "demo_sound"}) do Host.Orvane.AssetBundleMgr.LoadAssetBundleSync(b, "mini") end
    local texts = {}
    -- replies / requests: the rounds' (the login is not one)
    local ctx = {name = name, fast = true, seedText = "", replies = {}, requests = {}, balanceValue = 0}
    ctx.root = Canvas()
    function ctx.sprite(asset)
        local sprite = resources:GetSprite(bundle, asset, "mini")
        if sprite == nil then E.Debug.LogError("stand-in: no sprite " .. asset .. " in " .. bundle) end
        return sprite
    end
    function ctx.commonSprite(asset) return resources:GetSprite("demo_common", asset, "mini") end
    function ctx.playSound(clip) sound:PlayGameSound("demo_sound", clip) end
    function ctx.addTexts(t) for k, v in pairs(t.en or {}) do texts[k] = v end end
    function ctx.text(key) return texts[key] or key end
    function ctx.balance() return ctx.balanceValue end
    function ctx.setBalance(n) ctx.balanceValue = n end
    function ctx.balanceTarget() return ctx.root end
    function ctx.back() ctx.wentBack = true end

    local net = Host.Networks.VbTcpNetwork()
    Host.Orvane.LuaManager.Instance:SetNetWork(net)
    local waiting = {}  -- requests in the order sent; the server answers in order
    net.ReceivePkgHandle = function(code, body)
        local entry = table.remove(waiting, 1)
        if entry == nil then return E.Debug.LogError("stand-in: a reply nobody asked for: " .. code) end
        if code == ERROR_REPLY then
            local e = pb.decode("demo.ErrorReply", body)
            return entry.onReply(nil, e.message)
        end
        local reply = pb.decode("demo." .. entry.kind .. "Reply", body)
        if entry.kind ~= "Login" then ctx.replies[#ctx.replies + 1] = reply end
        entry.onReply(reply)
    end
    -- No timeout of its own: under --fast simulated time would outrun the server's answer;
    -- the test bounds the run instead.
    local function Send(kind, fields, onReply)
        local entry = {kind = kind, onReply = onReply}
        waiting[#waiting + 1] = entry
        net:SendMessage(Frame(CODES[kind], pb.encode("demo." .. kind .. "Request", fields)))
    end
    function ctx.request(kind, fields, onReply)
        ctx.requests[#ctx.requests + 1] = fields
        if setup.refuseFirst and #ctx.requests == 1 then
            -- A bet the server refuses (above its limit): the game must show the error.
            fields = {bet = 2000000, lines = fields.lines, picks = fields.picks}
        end
        Send(kind, fields, onReply)
    end
    net.OnConnect = function()
        Send("Login", {player_id = setup.player}, function(reply, err)
            if reply == nil then
                E.Debug.LogError("stand-in: login failed: " .. tostring(err))
                return Host.Orvane.UpdateManager.Instance:QuitApp()
            end
            ctx.balanceValue = reply.balance
            onReady(ctx)
        end)
    end
    net:SetHostPort("127.0.0.1", setup.port)
    net:Connect()
end

return Context
