#pragma once
// The built-in Lua module "pb": Protocol Buffers for scripts. Descriptors are read with
// libprotobuf (serialized FileDescriptorSets, or .proto text compiled with libprotoc) into a
// type database per Lua state; messages are encoded and decoded directly between wire bytes
// and Lua tables. The script-facing API is described in docs/lua-modules.md ("pb").
//
// Open it in a state with luaL_requiref(L, "pb", luaopen_pb, 0). luaopen_pb also registers
// the submodules "pb.slice", "pb.buffer", "pb.conv" and "pb.io" in package.preload when the
// package library is open; their openers are exported too for hosts that register them.
struct lua_State;

extern "C" {
int luaopen_pb(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);
}
