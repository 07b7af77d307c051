-- The game server's messages (demo/proto/demo.proto, packed as the text asset "demo" of the
-- bundle demo_proto) and its frames: a 4-byte big-endian length L (code and body), a
-- 2-byte big-endian code, then L - 2 body bytes.
local pb = require("pb")

local Protocol = {}

-- Request kind -> its request and reply messages and codes (codes from the .proto's MsgCode).
local KINDS = {
    Login = {"LoginRequest", "LoginReply", "LOGIN_REQUEST", "LOGIN_REPLY"},
    Spin = {"SpinRequest", "SpinReply", "SPIN_REQUEST", "SPIN_REPLY"},
    Plinko = {"PlinkoRequest", "PlinkoReply", "PLINKO_REQUEST", "PLINKO_REPLY"},
    Keno = {"KenoRequest", "KenoReply", "KENO_REQUEST", "KENO_REPLY"},
    Wheel = {"WheelRequest", "WheelReply", "WHEEL_REQUEST", "WHEEL_REPLY"},
}

local kinds = nil  -- kind -> {request, reply, requestCode, replyCode} once loaded
Protocol.ERROR_REPLY = nil

-- Loads the message descriptions once; false and the reason when they cannot be had.
function Protocol.Load()
    if kinds ~= nil then return true end
    local asset = Host.Orvane.ResourcesManager.Instance:GetText("demo_proto", "demo", "DemoProtocol")
    if asset == nil then return false, "the bundle demo_proto holds no text asset 'demo'" end
    local ok, message = pb.loadproto(asset.text, "demo.proto")
    if not ok then return false, "demo.proto does not load: " .. tostring(message) end
    local loaded = {}
    for kind, names in pairs(KINDS) do
        loaded[kind] = {
            request = "demo." .. names[1],
            reply = "demo." .. names[2],
            requestCode = pb.enum("demo.MsgCode", names[3]),
            replyCode = pb.enum("demo.MsgCode", names[4]),
        }
    end
    Protocol.ERROR_REPLY = pb.enum("demo.MsgCode", "ERROR_REPLY")
    kinds = loaded
    return true
end

-- The description of a request kind ("Spin"), or nil.
function Protocol.Kind(kind)
    return kinds and kinds[kind]
end

-- The whole frame of a request: nil and the reason when the fields do not encode.
function Protocol.Frame(kind, fields)
    local k = Protocol.Kind(kind)
    if k == nil then return nil, "unknown request kind " .. tostring(kind) end
    local ok, body = pcall(pb.encode, k.request, fields or {})
    if not ok then return nil, "the " .. kind .. " request does not encode: " .. tostring(body) end
    return string.pack(">i4i2", 2 + #body, k.requestCode) .. body
end

-- Decodes a reply body as `message`: the table, or nil and the reason.
function Protocol.Decode(message, body)
    local ok, value = pcall(pb.decode, message, body)
    if not ok or value == nil then return nil, message .. " does not decode: " .. tostring(value) end
    return value
end

-- The ErrorReply's message of a refused request.
function Protocol.ErrorText(body)
    local reply = Protocol.Decode("demo.ErrorReply", body)
    if reply == nil then return "the server refused the request" end
    return reply.message ~= "" and reply.message or tostring(reply.kind)
end

return Protocol
