// Fuzz target: the pb module beyond decode. The first byte picks the part: .proto text for
// pb.loadproto (whatever loads is then used to decode the text itself), pack/unpack format
// strings for pb.slice and pb.buffer (format, a newline, then the data), or integers and
// bit patterns through pb.conv, whose conversions must round-trip. Refusals may only raise
// with a message.
#include "fuzz/LuaHarness.h"
#include "script/modules/pb/LuaPb.h"

namespace {

const char* const kCheck = R"lua(
local pb = require("pb")
local slice = require("pb.slice")
local buffer = require("pb.buffer")
local conv = require("pb.conv")
local input = ...
local part = (input:byte(1) or 0) % 3
local body = input:sub(2)
local function refused(ok, err)
    if not ok and type(err) ~= "string" then error("raised without a message: " .. tostring(err)) end
    return not ok
end

if part == 0 then
    local ok, err = pcall(pb.loadproto, body, "fuzz.proto")
    if not refused(ok, err) then
        for name in pb.types() do
            local okDecode, value = pcall(pb.decode, name, body)
            if not refused(okDecode, value) then
                local okEncode, bytes = pcall(pb.encode, name, value)
                if not refused(okEncode, bytes) then pb.decode(name, bytes) end
            end
        end
    end
elseif part == 1 then
    local format, data = body:match("^([^\n]*)\n?(.*)$")
    local values = table.pack(pcall(slice.unpack, data, format))
    if not refused(values[1], values[2]) then
        -- What unpacked packs again under the same format (where it has no cursor moves).
        if not format:find("[@*+c]") then
            refused(pcall(buffer.pack, format, table.unpack(values, 2, values.n)))
        end
    end
    local s = slice.new(data)
    refused(pcall(s.enter, s))
    refused(pcall(s.unpack, s, format))
    s:level()
    refused(pcall(s.leave, s))
    s:tohex()
    local b = buffer.new()
    refused(pcall(b.pack, b, format, data, #data, #data * 1.5, true))
    b:result()
else
    for i = 1, #body - 7, 8 do
        local n = string.unpack("<i8", body, i)
        if conv.decode_sint64(conv.encode_sint64(n)) ~= n then error("sint64 " .. n) end
        local u = n & 0xFFFFFFFF
        -- The 32-bit conversions answer signed 32-bit values (0xFFFFFFFF comes back as -1).
        local s = u >= 0x80000000 and u - 0x100000000 or u
        if conv.encode_int32(conv.decode_int32(u)) ~= s then error("int32 " .. u) end
        if conv.encode_uint32(conv.decode_uint32(u)) ~= s then error("uint32 " .. u) end
        if conv.encode_sint32(conv.decode_sint32(u)) ~= s then error("sint32 " .. u) end
        if conv.encode_float(conv.decode_float(u)) ~= u and conv.decode_float(u) == conv.decode_float(u) then
            error("float " .. u)
        end
        local d = conv.decode_double(n)
        if d == d and conv.encode_double(d) ~= n then error("double " .. n) end
    end
end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::RunLuaCheck(luaopen_pb, "pb", kCheck, data, size);
    return 0;
}
