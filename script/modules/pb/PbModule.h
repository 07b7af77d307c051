#pragma once
// Pieces shared by the pb module's Lua functions (not part of the module's C++ surface).
#include <lua.hpp>

#include <cstddef>

namespace Orvane::Pb {

/// Reads a bytes argument: a string, a pb.slice (its current view from the cursor) or a
/// pb.buffer (its contents). Pushes one value that keeps the bytes alive and returns them.
const char* PushBytesArg(lua_State* L, int idx, std::size_t* len);
/// Positions i..j (string.sub rules, optional arguments at iIdx/jIdx) within a length;
/// returns the 0-based [from, to) range (empty when i > j).
void SubRange(lua_State* L, int iIdx, int jIdx, std::size_t len, std::size_t* from, std::size_t* to);
/// Pushes upper-case hex pairs separated by spaces: "0A 03 01".
void PushHex(lua_State* L, const char* p, std::size_t n);
/// Pushes the bytes spelled by the hex text argument at `idx` (other characters skipped);
/// raises on an odd number of digits.
void PushFromHex(lua_State* L, int idx);
/// Gives the module table on top a metatable whose __call runs `constructor` with the call's
/// arguments (the module itself dropped): pb.buffer(...), pb.slice(...).
void SetConstructorCall(lua_State* L, lua_CFunction constructor);

/// Functions of the pb table, by area.
void AddLoadFunctions(lua_State* L);        // load, loadfile, loadproto, clear, option, state
void AddCodecFunctions(lua_State* L);       // encode, decode, pack, unpack
void AddIntrospectionFunctions(lua_State* L);  // type, types, field, fields, enum, defaults, hooks
void AddHelperFunctions(lua_State* L);      // tohex, fromhex, result, typefmt

}  // namespace Orvane::Pb
