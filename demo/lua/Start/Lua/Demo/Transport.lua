-- The two ways to the game server, behind one shape:
--   local t = Transport.Tcp("127.0.0.1:9000", events)   or   Transport.Ws("ws://127.0.0.1:9001/", events)
--   t:Connect()   t:Send(frame)   t:Close()   t:Poll() (every tick of the session)
-- events.open(), events.closed(reason), events.packet(code, body) run on the main thread
-- (the host pumps both clients every frame).
local Transport = {}

-- TCP through the host's VbTcpNetwork, pumped once handed to the script host.
function Transport.Tcp(address, events)
    local host, port = string.match(address or "", "^(.+):(%d+)$")
    if host == nil then return nil, "the TCP address must be HOST:PORT, got '" .. tostring(address) .. "'" end
    local net = Host.Networks.VbTcpNetwork()
    Host.Orvane.LuaManager.Instance:SetNetWork(net)
    local open = false
    net.OnConnect = function(_, result, message)
        if result == 0 then
            open = true
            events.open()
        else
            events.closed(tostring(message))
        end
    end
    net.OnClosed = function(_, result, message)
        -- Connect closes the previous socket first (-5 "Connect"): not a loss worth reporting.
        if not open then return end
        open = false
        events.closed(tostring(message))
    end
    net.ReceivePkgHandle = function(code, body) events.packet(code, body) end
    net:SetHostPort(host, tonumber(port))
    local t = {}
    function t:Connect()
        open = false
        net:Connect()
    end
    function t:Send(frame) net:SendMessage(frame) end
    function t:Close()
        open = false
        net:Close("demo")
    end
    -- A server that closes the connection reports no event: the client's status says so.
    function t:Poll()
        if open and not net:IsConnect() then
            open = false
            events.closed("the server closed the connection")
        end
    end
    return t
end

-- WebSocket through the host's OrvaneWebSocket (binary messages, one frame each).
function Transport.Ws(address, events)
    if string.match(address or "", "^wss?://") == nil then
        return nil, "the WebSocket address must be ws://HOST:PORT/, got '" .. tostring(address) .. "'"
    end
    local ws = Host.Orvane.OrvaneWebSocket.Instance
    local open = false
    ws.OnConnect = function()
        open = true
        events.open()
    end
    ws.OnClosed = function(code, reason)
        local was = open
        open = false
        if was then events.closed(tostring(code) .. " " .. tostring(reason))
        else events.closed("the connection failed (" .. tostring(code) .. ")") end
    end
    ws.OnError = function(message) Host.Engine.Debug.Log("demo: websocket: " .. tostring(message)) end
    ws.ReceivePkgHandle = function(code, body) events.packet(code, body) end
    local t = {}
    function t:Connect()
        open = false
        ws:StartConnect(address)
    end
    function t:Send(frame) ws:SendMessage(frame) end
    function t:Close()
        open = false
        ws:CloseConnect()
    end
    function t:Poll() end  -- every close is reported by OnClosed
    return t
end

return Transport
