// Fuzz target: the rapidjson module beyond decode. The input is a JSON pointer, a first JSON
// text and a second one, one per line. The pointer reads from and writes into a Document of
// the first text (what is set must read back the same); the first text is compiled as a
// schema and validates the second; the second is also read back from a file with load.
// Refusals (bad pointer, text or schema) may only raise with a message.
#include "fuzz/LuaHarness.h"
#include "script/modules/luajson/LuaRapidJson.h"

namespace {

const char* const kCheck = R"lua(
local json = require("rapidjson")
local input = ...
local pointer, first, second = input:match("^([^\n]*)\n?([^\n]*)\n?(.*)$")
local options = {sort_keys = true, max_depth = 2000}
local function refused(ok, err)
    if not ok and type(err) ~= "string" then error("raised without a message: " .. tostring(err)) end
    return not ok
end

local doc = json.Document()
doc:parse(first)
local ok, got = pcall(doc.get, doc, pointer)
if not refused(ok, got) then
    local value = json.decode(second)
    if value ~= nil then
        local okSet, err = pcall(doc.set, doc, pointer, value)
        -- "-" appends to an array: nothing to read back under that name.
        if not refused(okSet, err) and not ("/" .. pointer:gsub("^#", "") .. "/"):find("/%-/") then
            local back, want = json.encode(doc:get(pointer), options), json.encode(value, options)
            if back ~= want then error(("set value reads back differently: %q, not %q"):format(back, want)) end
        end
        json.decode(doc:stringify())
    end
end

local okSchema, schema = pcall(json.SchemaDocument, first)
if not refused(okSchema, schema) then
    local validator = json.SchemaValidator(schema)
    local target = json.Document()
    if target:parse(second) then
        local okValid, valid, message = pcall(validator.validate, validator, target)
        if not refused(okValid, valid) and valid == false and type(message) ~= "string" then
            error("invalid without a message")
        end
    end
end

local path = os.tmpname()
local f = assert(io.open(path, "wb"))
f:write(second)
f:close()
local okLoad, loaded = pcall(json.load, path)
os.remove(path)
local decoded = json.decode(second)
if okLoad and decoded ~= nil and json.encode(loaded, options) ~= json.encode(decoded, options) then
    error("load and decode disagree")
end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::RunLuaCheck(luaopen_rapidjson, "rapidjson", kCheck, data, size);
    return 0;
}
