-- The session with the game server: connects (and reconnects when the server goes away),
-- logs the player in, and matches each reply to its request.
--
--   local conn = Connection.New({transport = "tcp", address = "127.0.0.1:9000", player = "demo-player",
--                                onLogin = function(balance) end, onState = function(state) end})
--   conn:Start()
--   conn:Request("Spin", {bet = 10}, function(reply, err) end)
--
-- The server answers the requests of a connection in order with exactly one frame each, so
-- replies are matched first in, first out. A request made while the session is not logged in
-- waits for the login; every request is answered once: its reply, or nil and an error text
-- (the ErrorReply's message, "timeout" after REQUEST_TIMEOUT seconds of wall-clock time,
-- "disconnected" when the connection ends before the reply). Waits are measured on the wall
-- clock (os.time), not in frames, since a --fast run's frames pass faster than the network.
-- States: "offline" (no address), "connecting", "login", "ready".
local Protocol = require("Start.Lua.Demo.Protocol")
local Transport = require("Start.Lua.Demo.Transport")

local Connection = {}
Connection.__index = Connection

local REQUEST_TIMEOUT = 10  -- seconds
local RECONNECT_AFTER = 1   -- seconds between attempts
local TICK_MS = 100

local function Log(text) Host.Engine.Debug.Log("demo: " .. text) end

function Connection.New(options)
    local self = setmetatable({}, Connection)
    self.options = options
    self.state = "offline"
    self.waiting = {}  -- requests not yet sent (before the login)
    self.sent = {}     -- requests sent, oldest first
    self.nextAttempt = 0
    self.failedAttempts = 0
    return self
end

function Connection:SetState(state)
    if self.state == state then return end
    self.state = state
    Log("server connection " .. state)
    if self.options.onState then self.options.onState(state) end
end

function Connection:Start()
    local ok, err = Protocol.Load()
    if not ok then
        Host.Engine.Debug.LogError("demo: " .. err)
        return false, err
    end
    if self.options.address == nil or self.options.address == "" then
        Log("no game server address (ORVANE_DEMO_SERVER_TCP / ORVANE_DEMO_SERVER_WS): playing offline")
        return false, "no server"
    end
    local events = {
        open = function() self:OnOpen() end,
        closed = function(reason) self:OnClosed(reason) end,
        packet = function(code, body) self:OnPacket(code, body) end,
    }
    local make = self.options.transport == "ws" and Transport.Ws or Transport.Tcp
    local transport, terr = make(self.options.address, events)
    if transport == nil then
        Host.Engine.Debug.LogError("demo: " .. terr)
        return false, terr
    end
    self.transport = transport
    self.timer = Host.LuaTimer.Add(TICK_MS, TICK_MS, function()
        self:Tick()
        return true
    end)
    self:Attempt()
    return true
end

function Connection:Stop()
    if self.timer then Host.LuaTimer.Delete(self.timer) end
    self.timer = nil
    if self.transport then self.transport:Close() end
    self.transport = nil
    self:FailAll("disconnected")
    self:SetState("offline")
end

function Connection:Attempt()
    self:SetState("connecting")
    self.nextAttempt = os.time() + RECONNECT_AFTER
    self.transport:Connect()
end

function Connection:OnOpen()
    self.failedAttempts = 0
    self:SetState("login")
    self:Send({kind = "Login", fields = {player_id = self.options.player}, deadline = os.time() + REQUEST_TIMEOUT,
               onReply = function(reply, err)
                   if reply == nil then
                       Host.Engine.Debug.LogError("demo: the login failed: " .. tostring(err))
                       self:Reconnect()
                       return
                   end
                   self:SetState("ready")
                   if self.options.onLogin then self.options.onLogin(reply.balance) end
                   local waiting = self.waiting
                   self.waiting = {}
                   for _, request in ipairs(waiting) do self:Send(request) end
               end})
end

-- Drops the connection and tries again after a while.
function Connection:Reconnect()
    self.sent = {}
    self.transport:Close()
    self:SetState("connecting")
    self.nextAttempt = os.time() + RECONNECT_AFTER
end

function Connection:OnClosed(reason)
    if self.state == "connecting" then
        self.failedAttempts = self.failedAttempts + 1
        if self.failedAttempts == 1 then Log("the game server is not reachable (" .. tostring(reason) .. "); retrying") end
        return
    end
    if self.state == "offline" then return end
    Log("the game server connection ended (" .. tostring(reason) .. "); reconnecting")
    for _, request in ipairs(self.sent) do
        if not request.dead and request.kind ~= "Login" then request.onReply(nil, "disconnected") end
    end
    self.sent = {}
    self:SetState("connecting")
    self.nextAttempt = os.time() + RECONNECT_AFTER
end

function Connection:FailAll(err)
    local all = {}
    for _, r in ipairs(self.sent) do all[#all + 1] = r end
    for _, r in ipairs(self.waiting) do all[#all + 1] = r end
    self.sent, self.waiting = {}, {}
    for _, r in ipairs(all) do
        if not r.dead then r.onReply(nil, err) end
    end
end

function Connection:Send(request)
    local frame, err = Protocol.Frame(request.kind, request.fields)
    if frame == nil then
        request.onReply(nil, err)
        return
    end
    self.sent[#self.sent + 1] = request
    self.transport:Send(frame)
end

-- Sends a request of `kind` ("Spin", "Plinko", "Keno", "Wheel"); onReply(reply, err) once.
function Connection:Request(kind, fields, onReply)
    if Protocol.Kind(kind) == nil then
        onReply(nil, "unknown request kind " .. tostring(kind))
        return
    end
    local request = {kind = kind, fields = fields, onReply = onReply, deadline = os.time() + REQUEST_TIMEOUT}
    if self.state == "ready" then
        self:Send(request)
    elseif self.state == "offline" then
        onReply(nil, "disconnected")
    else
        self.waiting[#self.waiting + 1] = request
    end
end

function Connection:OnPacket(code, body)
    local request = table.remove(self.sent, 1)
    if request == nil then
        Log("a frame with code " .. tostring(code) .. " answers no request; dropped")
        return
    end
    if request.dead then return end  -- timed out already; its late reply is dropped
    local k = Protocol.Kind(request.kind)
    if code == Protocol.ERROR_REPLY then
        request.onReply(nil, Protocol.ErrorText(body))
    elseif code == k.replyCode then
        local reply, err = Protocol.Decode(k.reply, body)
        request.onReply(reply, err)
    else
        request.onReply(nil, "reply code " .. tostring(code) .. " for a " .. request.kind .. " request")
    end
end

function Connection:Tick()
    self.transport:Poll()
    local now = os.time()
    for _, list in ipairs({self.sent, self.waiting}) do
        for _, request in ipairs(list) do
            if not request.dead and now > request.deadline then
                request.dead = true
                request.onReply(nil, "timeout")
            end
        end
    end
    -- Timed-out requests that were never sent need no reply slot.
    local waiting = {}
    for _, request in ipairs(self.waiting) do
        if not request.dead then waiting[#waiting + 1] = request end
    end
    self.waiting = waiting
    if self.state == "connecting" and now >= self.nextAttempt then self:Attempt() end
end

return Connection
