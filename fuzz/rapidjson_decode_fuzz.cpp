// Fuzz target: rapidjson.decode (and Document parsing) fed with outside text. Neither may crash
// or raise; every value that decodes must encode, and the text it encodes to must decode and
// encode to the same text again. A Document parsed from the same input must agree with decode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <lua.hpp>

#include "script/modules/luajson/LuaRapidJson.h"

namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Run with the input as its argument; returns normally only when every property holds.
const char* kCheck = R"lua(
local json = require("rapidjson")
local text = ...
local value, err = json.decode(text)
local doc = json.Document()
local parsed, docErr = doc:parse(text)
if (value == nil) ~= (parsed == nil) then error("decode and Document disagree: " .. tostring(err or docErr)) end
if value == nil then
    if type(err) ~= "string" or not err:find("%(%d+%)$") then error("bad message " .. tostring(err)) end
    return
end
local options = {max_depth = 2000, sort_keys = true}
local once = json.encode(value, options)
local again = json.decode(once)
if json.encode(again, options) ~= once then error("re-encode differs") end
if json.encode(json.decode(doc:stringify()), options) ~= once then error("Document text differs") end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0);
    lua_pop(L, 1);
    if (luaL_loadstring(L, kCheck) != LUA_OK) __builtin_trap();
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) __builtin_trap();
    return 0;
}
