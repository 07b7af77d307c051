// Fuzz target: pb.decode of outside bytes with a fixed schema (every field type, packed and
// unpacked repeats, maps, oneofs, a group, recursion, proto2 and proto3), under option sets
// picked by the first byte. Malformed input may only raise a Lua error; whatever decodes
// must encode again, and a second decode/encode round must give the same bytes. Inputs
// starting with 0xFF are instead loaded as a descriptor set (pb.load) in a separate state.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "script/modules/pb/LuaPb.h"

namespace {

// Defines two globals that the entry point calls by name: run and loadset. In run, mode 22 gives
// 22 % 3 = 1, so int64_as_string; (22 >> 2) % 4 = 1, so use_default_values; bit 16 is set, so
// enum_as_value; bits 32, 64 and 128 are clear, so the three no_ options. The first encoding is
// compared with the second one and not with the input, since different wire bytes can decode to
// the same message. loadset works in a swapped-in state and puts the saved one back, so the
// schemas loaded here stay available to later run calls.
const char* const kHarness = R"lua(
local pb = require "pb"
assert(pb.loadproto([[
  syntax = "proto2";
  package fz;
  enum Kind { K0 = 0; K1 = 1; K2 = 2; }
  message All {
    optional int32 i32 = 1; optional int64 i64 = 2; optional uint32 u32 = 3; optional uint64 u64 = 4;
    optional sint32 s32 = 5; optional sint64 s64 = 6; optional fixed32 f32 = 7; optional fixed64 f64 = 8;
    optional sfixed32 sf32 = 9; optional sfixed64 sf64 = 10; optional bool b = 11; optional float f = 12;
    optional double d = 13; optional string s = 14; optional bytes by = 15; optional Kind k = 16 [default = K2];
    repeated int32 ri = 17; repeated sint64 rs = 18 [packed = true]; repeated string rstr = 19;
    repeated Kind rk = 20; repeated double rd = 21 [packed = true]; repeated fixed32 rf = 22;
    optional All child = 23; repeated All children = 24;
    map<string, All> by_name = 25; map<int64, Kind> kinds = 26; map<bool, bytes> flags = 27;
    map<uint32, sint64> nums = 28;
    oneof pick { int32 pi = 29; string ps = 30; All pa = 31; }
    optional group G = 32 { optional int32 gx = 33; repeated int32 gy = 34; }
    extensions 100 to 199;
  }
  extend All { optional int32 ext = 100; repeated All more = 101; }
]], "fz.proto"))
assert(pb.loadproto([[
  syntax = "proto3";
  package fz3;
  import "fz.proto";
  enum Seat { NONE = 0; NORTH = 1; SOUTH = 2; }
  message Player { string name = 1; uint64 chips = 2; repeated int32 cards = 3; Seat seat = 4; }
  message Game {
    int64 id = 1; string title = 2; repeated Player players = 3; map<string, int32> scores = 4;
    optional int32 maybe = 5; oneof state { Player winner = 6; bool draw = 7; }
    repeated fz.All all = 8; map<int32, Player> seats = 9; repeated Seat seats_taken = 10;
  }
]], "fz3.proto"))

local int64Modes = {"int64_as_number", "int64_as_string", "int64_as_hexstring"}
local defaultModes = {"auto_default_values", "use_default_values", "use_default_metatable", "no_default_values"}
local types = {".fz.All", ".fz3.Game", ".fz3.Player"}

function run(mode, data)
  pb.option(int64Modes[mode % 3 + 1])
  pb.option(defaultModes[(mode >> 2) % 4 + 1])
  pb.option((mode & 16) ~= 0 and "enum_as_value" or "enum_as_name")
  pb.option((mode & 32) ~= 0 and "decode_default_array" or "no_decode_default_array")
  pb.option((mode & 64) ~= 0 and "decode_default_message" or "no_decode_default_message")
  pb.option((mode & 128) ~= 0 and "encode_default_values" or "no_encode_default_values")
  pb.option "encode_order"
  for _, t in ipairs(types) do
    local ok, msg = pcall(pb.decode, t, data)
    if ok then
      local encoded, bytes = pcall(pb.encode, t, msg)
      if not encoded then error("decoded " .. t .. " does not encode: " .. tostring(bytes)) end
      local again = pb.encode(t, pb.decode(t, bytes))
      if again ~= bytes then error("second round of " .. t .. " differs") end
    elseif type(msg) ~= "string" then
      error("non-string decode error")
    end
  end
end

function loadset(data)
  local saved = pb.state(nil)
  pcall(pb.load, data)
  for name in pb.types() do
    pcall(pb.decode, name, data)
    pcall(pb.encode, name, {})
  end
  pb.state(saved)
end
)lua";

// Deleter that lets unique_ptr own a Lua state, which has to be released with lua_close.
struct LuaClose {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Builds the state on the first call and hands out the same one afterwards, so the schemas are
// parsed once per process. The caller only borrows the pointer.
lua_State* Harness() {
    static const std::unique_ptr<lua_State, LuaClose> state = [] {
        std::unique_ptr<lua_State, LuaClose> s(luaL_newstate());
        luaL_openlibs(s.get());
        // Registers the module in package.loaded, where the script's require "pb" finds it, so
        // this has to come before the script runs. The 0 means no global is set; the module copy
        // left on the stack is popped next.
        luaL_requiref(s.get(), "pb", luaopen_pb, 0);
        lua_pop(s.get(), 1);
        if (luaL_dostring(s.get(), kHarness) != LUA_OK) __builtin_trap();
        return s;
    }();
    return state.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    lua_State* L = Harness();
    const bool load = data[0] == 0xFF;
    // The function goes on the stack before its arguments. A first byte of 255 selects loadset, so
    // run sees modes 0 to 254.
    lua_getglobal(L, load ? "loadset" : "run");
    if (!load) lua_pushinteger(L, data[0]);
    // The explicit length keeps embedded zero bytes; a one-byte input passes an empty string.
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    // The script catches errors from the first decode itself, so malformed input does not fail
    // this call.
    if (lua_pcall(L, load ? 1 : 2, 0, 0) != LUA_OK) __builtin_trap();  // a broken invariant
    // The state outlives each input, so its garbage is collected a step at a time.
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
